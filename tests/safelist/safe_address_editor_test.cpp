/*
 * Drives the safe-address editor window through its public operations, with fakes around it. The
 * fixture builds each editor from the shared list, a file layer that can be made to refuse writes,
 * the temporary program folder, dialogs that record each box, the English texts and a callback
 * that counts reloads. shown() drains the recorded box texts, so each check sees only the boxes
 * shown since the previous check. Closing writes the sorted grid to VORNA.TXT, refreshes the list
 * and triggers one reload, but only when the write succeeds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "safelist/safe_address_editor.h"
#include "support/english_texts.h"
#include "support/fakes.h"
#include "support/refusing_writes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using language::Text;

using namespace safelist;
using Rows = std::vector<std::string>;

class SafeAddressWindow : public ::testing::Test {
 protected:
  // Each call replaces the list's addresses before building the editor. A test can therefore open
  // a second editor over the same list and files after closing the first.
  SafeAddressEditor open(Rows addresses = {}) {
    list.EmailSicure = std::move(addresses);
    return SafeAddressEditor({list, files, folder.programFolder(), dialogs, englishTexts(), [this] { ++reloads; }});
  }
  // The recorded boxes are cleared after copying so that a later call does not report the same box
  // twice.
  std::vector<std::string> shown() {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.shown) texts.push_back(box.text);
    dialogs.shown.clear();
    return texts;
  }

  TempFolder folder;
  RefusingFiles files;
  settings::SafeAddressList list;
  RecordingDialogs dialogs;
  // Counts how often the editor's reload callback ran. A refused write must leave it at 0.
  int reloads = 0;
};

// Enter adds the typed address once the box holds one.
TEST_F(SafeAddressWindow, EnterAddsATypedAddress) {
  // Text made only of blanks adds nothing, while an address with blanks around it is still added.
  const std::pair<std::string, bool> cases[] = {{"a@example.org", true}, {"", false}, {" \t ", false}, {" b@x ", true}};
  auto w = open();
  for (const auto& [typed, adds] : cases) {
    w.setText(typed);
    EXPECT_EQ(w.enterAddsTyped(), adds) << "[" << typed << "]";
  }
}

TEST_F(SafeAddressWindow, AddAndModifyCompareExactlyAndKeepTheGridSorted) {
  // The empty entry is dropped and the rest are sorted.
  auto w = open({"zeta@example.org", "", "Anna@example.org"});
  EXPECT_EQ(w.rows(), (Rows{"Anna@example.org", "zeta@example.org"})) << "empty entries are not shown";
  const auto c = w.captions();
  EXPECT_EQ((Rows{c.title, c.label, c.header, c.add, c.modify, c.remove, c.import, c.exit}),
            english({Text::SafeAddresses, Text::EmailAddress, Text::EmailAddress, Text::Add, Text::Modify, Text::Delete,
                     Text::Import, Text::Exit}));
  w.setText("");
  // Nothing means no box and no change. Refused comes with a box that says why, as the checks of
  // shown() below confirm.
  EXPECT_EQ(w.addTyped(), Outcome::Nothing);
  EXPECT_TRUE(shown().empty()) << "an empty text shows nothing";
  w.setText("anna@example.org");
  EXPECT_EQ(w.addTyped(), Outcome::Done) << "another letter case is another address";
  w.setText("Anna@example.org");
  EXPECT_EQ(w.addTyped(), Outcome::Refused);
  EXPECT_EQ(shown(), Rows{english(Text::AlreadyInserted)});
  // The rows are in byte order, so 'A' (0x41) sorts before 'a' (0x61), and 'a' before 'z'.
  EXPECT_EQ(w.rows(), (Rows{"Anna@example.org", "anna@example.org", "zeta@example.org"}));

  // select takes a 1-based row: row 3 of the sorted grid is zeta, and selecting a row copies its
  // address into the text box.
  w.select(3);
  EXPECT_EQ(w.text(), "zeta@example.org");
  w.setText("anna@example.org");
  // Modify applies the same exact-case duplicate check as Add.
  EXPECT_EQ(w.modifySelected(), Outcome::Refused) << "modified into a listed address";
  EXPECT_EQ(shown(), Rows{english(Text::AlreadyInserted)});
  w.setText("beta@example.org");
  EXPECT_EQ(w.modifySelected(), Outcome::Done);
  EXPECT_EQ(w.rows(), (Rows{"Anna@example.org", "anna@example.org", "beta@example.org"}));
}

TEST_F(SafeAddressWindow, ImportKeepsAddressFieldsAndReplacesTheGrid) {
  // The header row and the host without a dot yield no address. The quoted name with a comma stays
  // one field, so the address after it is still found.
  folder.write("contacts.csv", "Name,E-mail,Town\r\nMario Rossi,mario@example.org,Roma\r\n"
                               "\"Bianchi, Anna\",anna@example.it,Milano\r\nno dot,someone@localhost,\r\n");
  auto w = open({"old@example.org"});
  EXPECT_EQ(w.importCsv(folder.file("contacts.csv")), Outcome::Done);
  EXPECT_EQ(w.rows(), (Rows{"anna@example.it", "mario@example.org"}));

  std::string many;
  // Six hundred lines with one address each, more than the grid can hold.
  for (int n = 0; n < 600; ++n) many += "a" + std::to_string(n) + "@example.org\r\n";
  folder.write("many.csv", many);
  w.importCsv(folder.file("many.csv"));
  EXPECT_EQ(w.rows().size(), 499u) << "the grid's 500 rows with its header, none empty";

  // The box names the full path that was given, and the grid keeps the rows of the previous
  // import.
  EXPECT_EQ(w.importCsv(folder.file("missing.csv")), Outcome::Refused);
  EXPECT_EQ(shown(), Rows{"The file " + folder.file("missing.csv") + " cannot be opened."});
  EXPECT_EQ(w.rows().size(), 499u) << "a file that cannot be opened changes nothing";
}

TEST_F(SafeAddressWindow, ClosingWritesTheGridAndReloadsTheList) {
  auto w = open({"only@example.org"});
  w.setText("only@example.org");
  // Delete works on the typed text, not on the selection. A second delete finds nothing and
  // reports Nothing.
  EXPECT_EQ(w.deleteTyped(), Outcome::Done);
  EXPECT_TRUE(w.rows().empty());
  EXPECT_EQ(w.deleteTyped(), Outcome::Nothing);
  EXPECT_TRUE(w.close());
  // An empty grid still writes a file, left empty, instead of keeping the old content.
  EXPECT_EQ(folder.read("VORNA.TXT"), "");
  EXPECT_TRUE(list.EmailSicure.empty());
  EXPECT_EQ(reloads, 1);

  // Rows are sorted before writing, so both the file and the reloaded list come out in order.
  auto again = open({"b@example.org", "a@example.org"});
  EXPECT_TRUE(again.close());
  EXPECT_EQ(folder.read("VORNA.TXT"), "a@example.org\r\nb@example.org\r\n");
  EXPECT_EQ(list.EmailSicure, (Rows{"a@example.org", "b@example.org"}));
}

TEST_F(SafeAddressWindow, AnAddressWrittenElsewhereWhileOpenIsKeptOnClosing) {
  auto w = open({"b@example.org"});
  w.select(1);
  w.setText("c@example.org");
  EXPECT_EQ(w.addTyped(), Outcome::Done);   // not written yet
  w.includeAddress("a@example.org");       // the recent messages wrote it meanwhile
  w.includeAddress("b@example.org");       // listed already: once
  EXPECT_EQ(w.rows(), (Rows{"a@example.org", "b@example.org", "c@example.org"}));
  EXPECT_EQ(w.selectedRow(), 2);           // the selection follows its address
  EXPECT_TRUE(w.close());
  // The address included while the window was open is written too, so the file holds all three.
  EXPECT_EQ(folder.read("VORNA.TXT"), "a@example.org\r\nb@example.org\r\nc@example.org\r\n");
}

TEST_F(SafeAddressWindow, AListThatCannotBeWrittenIsReportedAndKept) {
  folder.write("VORNA.TXT", "kept@example.org\r\n");
  // From here on the file layer refuses writes, so close must fail.
  files.refuse = true;
  auto w = open({"kept@example.org"});
  w.setText("new@example.org");
  w.addTyped();
  EXPECT_FALSE(w.close());
  EXPECT_EQ(shown(), Rows{"VORNA.TXT cannot be written: the previous list stays in use."});
  // The old file is left untouched and no reload happens, so the previous list stays in effect.
  EXPECT_EQ(folder.read("VORNA.TXT"), "kept@example.org\r\n");
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(w.rows(), (Rows{"kept@example.org", "new@example.org"})) << "the rows wait for the next try";
  // Once writes are allowed again, the same editor can close with the rows it kept.
  files.refuse = false;
  EXPECT_TRUE(w.close());
  EXPECT_EQ(folder.read("VORNA.TXT"), "kept@example.org\r\nnew@example.org\r\n");
}

// Modify changes the row last clicked, which the grid highlights: the selection follows
// its address through the sort after every change, and goes with its row or the grid.
TEST_F(SafeAddressWindow, ModifyActsOnTheRowLastClickedAfterEveryChange) {
  struct Case {
    std::string name;
    std::function<void(SafeAddressEditor&)> between;  // what happens after the click on "m@x.org"
    std::string highlighted;                          // the address the grid then highlights
    Rows afterModify;                                 // once "new@x.org" is confirmed
  };
  // Used by the last case: importing this file replaces every row, so nothing stays selected.
  folder.write("import.csv", "d@x.org,c@x.org\r\n");
  const auto type = [](SafeAddressEditor& w, const char* text) { w.setText(text); };
  const Case cases[] = {
      {"an added row sorts before it", [&](auto& w) { type(w, "a@x.org"), w.addTyped(); }, "m@x.org",
       {"a@x.org", "b@x.org", "new@x.org", "z@x.org"}},
      {"a row before it is deleted", [&](auto& w) { type(w, "b@x.org"), w.deleteTyped(); }, "m@x.org",
       {"new@x.org", "z@x.org"}},
      {"it was changed and sorted after another", [&](auto& w) { type(w, "zz@x.org"), w.modifySelected(); },
       "zz@x.org", {"b@x.org", "new@x.org", "z@x.org"}},
      {"it is deleted itself", [&](auto& w) { type(w, "m@x.org"), w.deleteTyped(); }, "", {"b@x.org", "z@x.org"}},
      {"the grid is replaced by an import", [&](auto& w) { w.importCsv(folder.file("import.csv")); }, "",
       {"c@x.org", "d@x.org"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = open({"z@x.org", "m@x.org", "b@x.org"});
    w.select(2);
    ASSERT_EQ(w.text(), "m@x.org");
    c.between(w);
    const auto selected = w.selectedRow();
    // selectedRow is 1-based and 0 means no selection, so the highlighted address is
    // rows()[selected - 1] or the empty string.
    EXPECT_EQ(selected > 0 ? w.rows().at(static_cast<std::size_t>(selected - 1)) : "", c.highlighted);
    w.setText("new@x.org");
    // With nothing selected, Modify does nothing and the rows stay as the step before left them.
    EXPECT_EQ(w.modifySelected(), c.highlighted.empty() ? Outcome::Nothing : Outcome::Done);
    EXPECT_EQ(w.rows(), c.afterModify);
  }
}

TEST_F(SafeAddressWindow, AddressesTheFileCannotKeepAreRefused) {
  Rows full;
  for (int n = 1; n <= 500; ++n) full.push_back("a" + std::to_string(1000 + n) + "@x.org");
  auto w = open(full);
  w.setText("one.more@x.org");
  EXPECT_EQ(w.addTyped(), Outcome::Refused) << "a 501st would be lost at the next load";
  EXPECT_EQ(shown(), Rows{english(Text::SafeListFull)});
  EXPECT_EQ(w.rows().size(), 500u);
  // Replacing a row keeps the count at 500, so the limit does not block Modify.
  w.select(1);
  w.setText("changed@x.org");
  EXPECT_EQ(w.modifySelected(), Outcome::Done) << "a change adds no row";

  auto small = open({"a@x.org"});
  // A double quote and a line break are both refused with the same message.
  for (const char* text : {"\"quoted\"@x.org", "two\r\nlines@x.org"}) {
    small.setText(text);
    EXPECT_EQ(small.addTyped(), Outcome::Refused) << text;
  }
  EXPECT_EQ(shown(), (Rows{english(Text::UnwritableAddress), english(Text::UnwritableAddress)}));
  // The blanks and the tab around the text are trimmed, and the comma inside is kept.
  small.setText("  Rossi, Mario <mario@x.org>\t");
  EXPECT_EQ(small.addTyped(), Outcome::Done);
  EXPECT_EQ(small.rows(), (Rows{"a@x.org", "Rossi, Mario <mario@x.org>"})) << "blanks around the text dropped";
  ASSERT_TRUE(small.close());
  EXPECT_EQ(list.EmailSicure, small.rows()) << "the entry with a comma reads back as one";
}

}  // namespace
}  // namespace vorna::testing
