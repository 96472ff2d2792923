/*
 * Checks ZoneListEditor, the model behind the zone list window. It adds, removes, moves and
 * restores zones, keeping a change only if VORNA.INI takes it. Each refusal shows a message box,
 * and the new list is handed on through a callback only when a change is done. The fixture writes
 * VORNA.INI afresh for each case through a store that can be told to refuse writes. Health rows
 * are rendered in the settings' language.
 */
#include <gtest/gtest.h>

#include <functional>

#include "analysis/blocklists.h"
#include "blocklists/zone_list_editor.h"
#include "fs/file_system.h"
#include "language/texts.h"
#include "settings/blocklist_zones.h"
#include "support/english_texts.h"
#include "support/fakes.h"
#include "support/refusing_writes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using blocklists::Outcome;
using blocklists::ZoneListEditor;
using Zones = std::vector<std::string>;

class ZoneList : public ::testing::Test {
 protected:
  // The editor of a window opened in a language (the settings' language at each look-up).
  ZoneListEditor open(language::Language language = language::Language::English) {
    settings.Language = language;
    return ZoneListEditor({*store, folder.programFolder(), dialogs, language::Texts(settings),
                           [this](const Zones& zones) { handedOn.push_back(zones); }});
  }
  void given(const std::optional<Zones>& zones) {
    folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\n");
    if (zones) {
      // With no zones given, VORNA.INI has no list of its own and the editor starts from the
      // sixteen built-in zones.
      ASSERT_TRUE(settings::saveZoneSection(*zones, *store, folder.programFolder()));
    }
  }
  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.shown) texts.push_back(box.text);
    return texts;
  }

  TempFolder folder;
  fs::StdFileSystem files;
  std::unique_ptr<RefusingProfileStore> store =
      std::make_unique<RefusingProfileStore>(profile::makePlatformProfileStore(files));
  RecordingDialogs dialogs;
  std::vector<Zones> handedOn;
  settings::Settings settings;
};

TEST_F(ZoneList, EditingTheList) {
  const Zones ab{"a.test", "b.test"};
  Zones full;
  // Thirty-two zones make a list the editor treats as full.
  for (int n = 1; n <= 32; ++n) full.push_back("z" + std::to_string(n) + ".test");
  auto sixteenAnd = analysis::builtInZones();
  sixteenAnd.push_back("zen.spamhaus.org");
  struct Case {
    const char* name;
    std::optional<Zones> start;  // none: VORNA.INI has no list of its own
    std::function<Outcome(ZoneListEditor&)> act;
    Outcome outcome;
    Zones after;
    std::optional<std::size_t> selected = std::nullopt;
    std::vector<std::string> messages = {};
  };
  // Adding trims the name and selects the new row. Duplicates and removals compare names without
  // regard to case. Moving carries the selection with the row, and a move or removal with nothing
  // to do returns Nothing and leaves the list as it was.
  const Case cases[] = {
      {"add a keyed zone at the end", ab, [](auto& e) { return e.add(" .k3yabc.dq.test. "); }, Outcome::Done,
       {"a.test", "b.test", "k3yabc.dq.test"}, 2},
      {"add to the sixteen", std::nullopt, [](auto& e) { return e.add("zen.spamhaus.org"); }, Outcome::Done, sixteenAnd, 16},
      {"a bad zone name", ab, [](auto& e) { return e.add("not a zone"); }, Outcome::Refused, ab, std::nullopt,
       {english(language::Text::BadZoneName)}},
      {"a zone already there", ab, [](auto& e) { return e.add("B.TEST"); }, Outcome::Refused, ab, std::nullopt,
       {english(language::Text::ZoneAlreadyListed)}},
      {"a full list", full, [](auto& e) { return e.add("one.more.test"); }, Outcome::Refused, full, std::nullopt,
       {english(language::Text::ZoneListFull)}},
      {"remove the selected row", ab, [](auto& e) { e.select(0); return e.removeSelected(); }, Outcome::Done, {"b.test"}},
      {"remove the last zone", Zones{"a.test"}, [](auto& e) { return e.remove("a.test"); }, Outcome::Done, {}},
      {"remove by name", ab, [](auto& e) { return e.remove("B.Test"); }, Outcome::Done, {"a.test"}},
      {"remove a zone not there", ab, [](auto& e) { return e.remove("c.test"); }, Outcome::Nothing, ab},
      {"remove without a selection", ab, [](auto& e) { return e.removeSelected(); }, Outcome::Nothing, ab},
      {"move up", ab, [](auto& e) { e.select(1); return e.moveUp(); }, Outcome::Done, {"b.test", "a.test"}, 0},
      {"move up the first", ab, [](auto& e) { e.select(0); return e.moveUp(); }, Outcome::Nothing, ab, 0},
      {"move down", ab, [](auto& e) { e.select(0); return e.moveDown(); }, Outcome::Done, {"b.test", "a.test"}, 1},
      {"move down the last", ab, [](auto& e) { e.select(1); return e.moveDown(); }, Outcome::Nothing, ab, 1},
      {"restore the defaults", ab, [](auto& e) { return e.restoreDefaults(); }, Outcome::Done, analysis::builtInZones()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    given(c.start);
    dialogs.shown.clear();
    handedOn.clear();
    auto editor = open();
    EXPECT_EQ(c.act(editor), c.outcome);
    EXPECT_EQ(editor.zones(), c.after);
    EXPECT_EQ(settings::blocklistZones(*store, folder.programFolder()), c.after) << "VORNA.INI holds what is shown";
    EXPECT_EQ(editor.selected(), c.selected);
    EXPECT_EQ(messages(), c.messages);
    // The callback runs once, with the saved list, and only for a Done outcome.
    EXPECT_EQ(handedOn, c.outcome == Outcome::Done ? std::vector<Zones>{c.after} : std::vector<Zones>{});
  }
}

TEST_F(ZoneList, AListVornaIniCannotTakeIsNotKept) {
  given(Zones{"a.test"});
  auto editor = open();
  const auto before = folder.read("VORNA.INI");
  // From here every write is refused, so both changes must leave the editor and the file as they
  // were and show SettingsNotWritten twice.
  store->refuse = true;
  EXPECT_EQ(editor.add("b.test"), Outcome::Refused);
  EXPECT_EQ(editor.restoreDefaults(), Outcome::Refused);
  EXPECT_EQ(editor.zones(), Zones{"a.test"});
  EXPECT_EQ(folder.read("VORNA.INI"), before);
  EXPECT_EQ(messages(), (std::vector<std::string>(2, english(language::Text::SettingsNotWritten))));
  EXPECT_TRUE(handedOn.empty());
}

TEST_F(ZoneList, ButtonsFollowTheSelection) {
  given(Zones{"a.test", "b.test", "c.test"});
  auto editor = open();
  // Nothing is selected when the editor opens, so remove and move up start disabled. Selecting
  // past the last row clears the selection.
  EXPECT_FALSE(editor.canRemove());
  EXPECT_FALSE(editor.canMoveUp());
  editor.select(1);
  EXPECT_TRUE(editor.canRemove() && editor.canMoveUp() && editor.canMoveDown());
  editor.select(2);
  EXPECT_FALSE(editor.canMoveDown());
  editor.select(3);
  EXPECT_EQ(editor.selected(), std::nullopt) << "no such row";
}

TEST_F(ZoneList, RowsShowEachZonesHealthInTheLanguage) {
  // The health carries an upper-case "ANSWERING.test" and has no entry for new.test. Rows must
  // therefore match zones without regard to case and show a zone missing from health as not asked
  // yet.
  given(Zones{"answering.test", "refusing.test", "silent.test", "everything.test", "new.test"});
  using analysis::ZoneState;
  const clock::LocalTime now{2026, 3, 14, 23, 55, 0, 6};
  analysis::BlocklistHealth health{now, {}};
  health.zones.push_back({"ANSWERING.test", ZoneState::Answering, 400, 13, {}, {}, clock::LocalTime{2026, 3, 14, 23, 54, 30, 6}});
  health.zones.push_back({"refusing.test", ZoneState::Refusing, 0, 0, dns::Ipv4{{127, 255, 255, 254}},
                          clock::LocalTime{2026, 3, 15, 0, 50, 0, 0}, clock::LocalTime{2026, 3, 14, 23, 50, 7, 6}});
  health.zones.push_back({"silent.test", ZoneState::Silent, 2, 0, {}, clock::LocalTime{2026, 3, 15, 0, 5, 0, 0}, {}});
  health.zones.push_back({"everything.test", ZoneState::ListsEverything, 5, 5, {}, {}, clock::LocalTime{2026, 3, 13, 8, 0, 0, 5}});
  auto editor = open();
  editor.showHealth(health);
  // 13 of 400 is 3.25%, shown as 3. A last answer on the same day as the health's time shows only
  // the time; an older one shows the date too.
  const std::vector<blocklists::ZoneRow> rows{
      {"answering.test", "answering: lists 3% of addresses (13 of 400)", "23:54:30"},
      {"refusing.test", "refusing queries (127.255.255.254), set aside until 2026/03/15 00:50", "23:50:07"},
      {"silent.test", "silent, set aside until 2026/03/15 00:05", ""},
      {"everything.test", "lists every address", "2026/03/13 08:00:00"},
      {"new.test", "not asked yet", ""},
  };
  EXPECT_EQ(editor.rows(), rows);
  EXPECT_EQ(editor.captions().columns, (std::vector<std::string>{"DNS blocklist", "Health", "Last answer"}));

  auto italian = open(language::Language::Italian);
  italian.showHealth(health);
  EXPECT_EQ(italian.rows()[1].health, "rifiuta le domande (127.255.255.254), esclusa fino alle 2026/03/15 00:50");
  EXPECT_EQ(italian.rows()[0].health, "risponde: elenca il 3% degli indirizzi (13 su 400)");
  EXPECT_EQ(italian.captions().title, "Liste DNS");
  // A non-zero share under one percent shows as "<1" instead of rounding down to 0.
  EXPECT_EQ(blocklists::sharePercent(1, 400), "<1");
  EXPECT_EQ(blocklists::sharePercent(0, 400), "0");
}

}  // namespace
}  // namespace vorna::testing
