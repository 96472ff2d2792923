/*
 * Exercises the main window's decisions as plain functions of their inputs, with no window
 * created: status-bar texts and how labels are placed against the two lamps, menu captions in both
 * languages, what a tray double-click or a close request leads to, and the help and support
 * addresses. HiddenGesture is the one part with state, counting presses across calls.
 */
#include <gtest/gtest.h>

#include "mainwindow/main_window_model.h"

namespace vorna::testing {
namespace {

using mainwindow::HiddenGesture;

TEST(MainWindowModel, StatusBarTexts) {
  // texts is built before the language is set and reads it at each call, so switching
  // settings.Language between the two labels switches their wording.
  settings::Settings settings;
  const language::Texts texts(settings);
  settings.Language = language::Language::English;
  EXPECT_EQ(mainwindow::versionLabel(texts, "1.1.61"), " Version: 1.1.61 ");
  settings.Language = language::Language::Italian;
  EXPECT_EQ(mainwindow::versionLabel(texts, "1.0.0"), " Versione: 1.0.0 ");
  // Hours, minutes and seconds are padded to two digits and the label gets a blank at each end.
  EXPECT_EQ(mainwindow::dateTimeLabel("Sunday, 13 December 2026", 7, 5, 9), " Sunday, 13 December 2026 - 07:05:09 ");
  // Worked: a label left at 0 with width 1500 puts the next one at 1545, a gap of 45.
  EXPECT_EQ(mainwindow::nextLabelLeft(0, 1500), 1545);
}

TEST(MainWindowModel, EveryMenuCaptionHasTextInBothLanguages) {
  const auto& catalogue = language::catalogue();
  for (const auto& caption : mainwindow::kMenuCaptions) {
    const auto entry = static_cast<int>(caption.caption);
    EXPECT_FALSE(catalogue(caption.caption, language::Language::Italian).empty()) << entry;
    EXPECT_FALSE(catalogue(caption.caption, language::Language::English).empty()) << entry;
  }
}

// The tray menu: the window first (the double-click's item), Exit last, every caption
// in both languages.
TEST(MainWindowModel, TrayMenuOpensTheWindowFirstAndEndsLast) {
  using mainwindow::MenuItem;
  const auto& menu = mainwindow::kTrayMenu;
  EXPECT_EQ(std::begin(menu)->item, MenuItem::OpenWindow);
  EXPECT_EQ(std::rbegin(menu)->item, MenuItem::EndProgram);
  for (const auto& caption : menu) {
    EXPECT_FALSE(language::catalogue()(caption.caption, language::Language::Italian).empty());
    EXPECT_FALSE(language::catalogue()(caption.caption, language::Language::English).empty());
  }
}

TEST(MainWindowModel, TrayDoubleClickRestoresAMinimizedWindowAtOnce) {
  using mainwindow::TrayToggle;
  struct Case {
    bool visible, minimized;
    TrayToggle toggle;
  };
  // A minimized window is restored whatever its visibility; only a window that is not minimized
  // toggles, hidden when visible and shown when not.
  const Case cases[] = {{true, false, TrayToggle::Hide},
                        {false, false, TrayToggle::Show},
                        {true, true, TrayToggle::Restore},
                        {false, true, TrayToggle::Restore}};
  for (const auto& c : cases) {
    EXPECT_EQ(mainwindow::trayToggle(c.visible, c.minimized), c.toggle) << c.visible << c.minimized;
  }
}

// The labels stop short of the lamps however narrow the window, and take their whole
// width again once it is wide: the lamps are never covered.
TEST(MainWindowModel, StatusBarLabelsNeverCoverTheLamps) {
  struct Case {
    int windowWidth;
    std::array<int, 2> labelLeft, labelWidth;
    int clientLamp, serverLamp;
  };
  const std::array<int, 2> texts = {100, 250};
  // Traced from the cases: the client lamp sits 59 left of the window's width and the server lamp
  // 24 after it, and each label is cut to end 3 short of the client lamp; at 300 wide the lamp is
  // at 241, so the clock keeps 241 - 3 - 105 = 133. A label with no room gets width 0, and at 40
  // wide the lamp goes negative.
  const Case cases[] = {
      {600, {2, 105}, {100, 250}, 541, 565},  // wide: every label whole
      {300, {2, 105}, {100, 133}, 241, 265},  // the date and time cut short
      {120, {2, 105}, {56, 0}, 61, 85},       // the version cut, the clock gone
      {40, {2, 105}, {0, 0}, -19, 5},         // narrower than the lamps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windowWidth);
    const auto layout = mainwindow::statusBarLayout(c.windowWidth, texts);
    EXPECT_EQ(layout.labelLeft, c.labelLeft);
    EXPECT_EQ(layout.labelWidth, c.labelWidth);
    EXPECT_EQ(layout.clientLampLeft, c.clientLamp);
    EXPECT_EQ(layout.serverLampLeft, c.serverLamp);
    for (int i = 0; i < 2; ++i) {
      EXPECT_LE(layout.labelLeft[i] + layout.labelWidth[i], std::max(layout.labelLeft[i], c.clientLamp - 3));
    }
  }
}

TEST(MainWindowModel, FiveShiftRightClicksInARowOpenThePanel) {
  // press returns true only on the press that completes five counted ones in a row.
  constexpr unsigned shift = HiddenGesture::kShift;
  struct Press {
    bool right;
    unsigned modifiers;
  };
  // Traced from the cases: a plain left click restarts the count, while a Shift left click or a
  // Shift right click with Ctrl added is passed over, neither counting nor restarting.
  struct Case {
    const char* name;
    std::vector<Press> presses;
    bool opens;  // on the last press
  } cases[] = {
      {"five in a row", {{true, shift}, {true, shift}, {true, shift}, {true, shift}, {true, shift}}, true},
      {"four, then a plain click", {{true, shift}, {true, shift}, {true, shift}, {true, shift}, {false, 0}}, false},
      {"a plain click restarts the count",
       {{true, shift}, {true, shift}, {false, 0}, {true, shift}, {true, shift}, {true, shift}, {true, shift}}, false},
      {"Ctrl+Shift neither counts nor restarts",
       {{true, shift}, {true, shift}, {true, shift | HiddenGesture::kCtrl}, {true, shift}, {true, shift}, {true, shift}},
       true},
      {"Shift+left neither counts nor restarts",
       {{true, shift}, {true, shift}, {false, shift}, {true, shift}, {true, shift}, {true, shift}}, true},
  };
  for (const auto& c : cases) {
    HiddenGesture gesture;
    bool opened = false;
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      opened = gesture.press(c.presses[i].right, c.presses[i].modifiers);
      // Every press before the last must leave the panel shut.
      if (i + 1 < c.presses.size()) {
        EXPECT_FALSE(opened) << c.name << " press " << i;
      }
    }
    EXPECT_EQ(opened, c.opens) << c.name;
  }
}

TEST(MainWindowModel, TheCountStartsAgainAfterOpening) {
  HiddenGesture gesture;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(gesture.press(true, HiddenGesture::kShift));
  EXPECT_TRUE(gesture.press(true, HiddenGesture::kShift));
  // After opening, the count is back to zero, so a sixth press alone does not open again.
  EXPECT_FALSE(gesture.press(true, HiddenGesture::kShift));
}

TEST(MainWindowModel, CloseRequestsAndHelpAddresses) {
  using mainwindow::CloseAction;
  using mainwindow::CloseReason;
  // Only the user's own close hides the window and cancels; the task manager's close asks before
  // ending, and the session's end lets the close go on.
  EXPECT_EQ(mainwindow::closeAction(CloseReason::UserCommand), CloseAction::HideAndCancel);
  EXPECT_EQ(mainwindow::closeAction(CloseReason::TaskManager), CloseAction::AskToEnd);
  EXPECT_EQ(mainwindow::closeAction(CloseReason::SessionEnd), CloseAction::Proceed);
  // The two languages differ only in the page's extension under the same folder.
  EXPECT_EQ(mainwindow::guideAddress("http://127.0.0.1", language::Language::Italian),
            "http://127.0.0.1/guida/index.htm");
  EXPECT_EQ(mainwindow::guideAddress("http://127.0.0.1", language::Language::English),
            "http://127.0.0.1/guida/index.html");
  // Ampersand access-key marks are dropped for plain display.
  EXPECT_EQ(mainwindow::withoutAccessKeys("&Informazioni su VORNA"), "Informazioni su VORNA");
  EXPECT_EQ(mainwindow::supportLink("support@vorna.test"), "mailto:support@vorna.test");
}

}  // namespace
}  // namespace vorna::testing
