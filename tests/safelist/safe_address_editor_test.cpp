#include <gtest/gtest.h>

#include <filesystem>

#include "safelist/safe_address_editor.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using namespace safelist;
using Rows = std::vector<std::string>;

class SafeAddressWindow : public ::testing::Test {
 protected:
  SafeAddressEditor open(Rows addresses = {}) {
    list.EmailSicure = std::move(addresses);
    return SafeAddressEditor({list, files, folder.programFolder(), dialogs, "2",
                              [](int entry) { return "text " + std::to_string(entry); }, [this] { ++reloads; }});
  }
  std::vector<std::string> shown() {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.shown) texts.push_back(box.text);
    dialogs.shown.clear();
    return texts;
  }

  TempFolder folder;
  fs::StdFileSystem files;
  settings::SafeAddressList list;
  RecordingDialogs dialogs;
  int reloads = 0;
};

TEST_F(SafeAddressWindow, AddAndModifyCompareExactlyAndKeepTheGridSorted) {
  auto w = open({"zeta@example.org", "", "Anna@example.org"});
  EXPECT_EQ(w.rows(), (Rows{"Anna@example.org", "zeta@example.org"})) << "empty entries are not shown";
  const auto c = w.captions();
  EXPECT_EQ((Rows{c.title, c.label, c.header, c.add, c.modify, c.remove, c.import, c.exit}),
            (Rows{"text 38", "text 39", "text 39", "text 40", "text 41", "text 42", "text 43", "text 22"}));
  w.setText("");
  EXPECT_EQ(w.InserisciEmail(), Outcome::Nothing);
  EXPECT_TRUE(shown().empty()) << "an empty text shows nothing";
  w.setText("anna@example.org");
  EXPECT_EQ(w.InserisciEmail(), Outcome::Done) << "another letter case is another address";
  w.setText("Anna@example.org");
  EXPECT_EQ(w.InserisciEmail(), Outcome::Refused);
  EXPECT_EQ(shown(), Rows{"text 33"});
  EXPECT_EQ(w.rows(), (Rows{"Anna@example.org", "anna@example.org", "zeta@example.org"}));

  w.MFGA_Click(3);
  EXPECT_EQ(w.text(), "zeta@example.org");
  w.setText("anna@example.org");
  EXPECT_EQ(w.ModificaEmail(), Outcome::Refused) << "modified into a listed address";
  EXPECT_EQ(shown(), Rows{"text 33"});
  w.setText("beta@example.org");
  EXPECT_EQ(w.ModificaEmail(), Outcome::Done);
  EXPECT_EQ(w.rows(), (Rows{"Anna@example.org", "anna@example.org", "beta@example.org"}));
}

TEST_F(SafeAddressWindow, ImportKeepsAddressFieldsAndReplacesTheGrid) {
  folder.write("contacts.csv", "Name,E-mail,Town\r\nMario Rossi,mario@example.org,Roma\r\n"
                               "\"Bianchi, Anna\",anna@example.it,Milano\r\nno dot,someone@localhost,\r\n");
  auto w = open({"old@example.org"});
  EXPECT_EQ(w.Importa_Email_Sicure(folder.file("contacts.csv")), Outcome::Done);
  EXPECT_EQ(w.rows(), (Rows{"anna@example.it", "mario@example.org"}));

  std::string many;
  for (int n = 0; n < 600; ++n) many += "a" + std::to_string(n) + "@example.org\r\n";
  folder.write("many.csv", many);
  w.Importa_Email_Sicure(folder.file("many.csv"));
  EXPECT_EQ(w.rows().size(), 499u) << "the grid's 500 rows with its header, none empty";

  EXPECT_EQ(w.Importa_Email_Sicure(folder.file("missing.csv")), Outcome::Refused);
  EXPECT_EQ(shown(), Rows{"The file " + folder.file("missing.csv") + " cannot be opened."});
  EXPECT_EQ(w.rows().size(), 499u) << "a file that cannot be opened changes nothing";
}

TEST_F(SafeAddressWindow, ClosingWritesTheGridAndReloadsTheList) {
  auto w = open({"only@example.org"});
  w.setText("only@example.org");
  EXPECT_EQ(w.EliminaEmail(), Outcome::Done);
  EXPECT_TRUE(w.rows().empty());
  EXPECT_EQ(w.EliminaEmail(), Outcome::Nothing);
  EXPECT_TRUE(w.Form_Unload());
  EXPECT_EQ(folder.read("VORNA.TXT"), "");
  EXPECT_TRUE(list.EmailSicure.empty());
  EXPECT_EQ(reloads, 1);

  auto again = open({"b@example.org", "a@example.org"});
  EXPECT_TRUE(again.Form_Unload());
  EXPECT_EQ(folder.read("VORNA.TXT"), "a@example.org\r\nb@example.org\r\n");
  EXPECT_EQ(list.EmailSicure, (Rows{"a@example.org", "b@example.org"}));
}

TEST_F(SafeAddressWindow, AListThatCannotBeWrittenIsReportedAndKept) {
  folder.write("VORNA.TXT", "kept@example.org\r\n");
  std::filesystem::create_directory(folder.file("VORNA.TXT.new"));
  auto w = open({"kept@example.org"});
  w.setText("new@example.org");
  w.InserisciEmail();
  EXPECT_FALSE(w.Form_Unload());
  EXPECT_EQ(shown(), Rows{"VORNA.TXT cannot be written: the previous list stays in use."});
  EXPECT_EQ(folder.read("VORNA.TXT"), "kept@example.org\r\n");
  EXPECT_EQ(reloads, 0);
}

}  // namespace
}  // namespace vorna::testing
