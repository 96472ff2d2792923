/*
 * Builds the status-bar texts and pixel layout, counts the hidden control-panel gesture, and forms
 * menu titles and Help addresses; only HiddenGesture keeps state, its count across presses.
 */
#include "mainwindow/main_window_model.h"

#include <algorithm>
#include <cstdio>

namespace vorna::mainwindow {

std::string versionLabel(const language::Texts& texts, std::string_view version) {
  return " " + texts(language::Text::Version) + ": " + std::string(version) + " ";
}

std::string dateTimeLabel(std::string_view localeDate, int hour, int minute, int second) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, minute, second);
  return " " + std::string(localeDate) + " - " + time + " ";
}

StatusBarLayout statusBarLayout(int windowWidth, std::array<int, 2> textWidths) {
  StatusBarLayout layout;
  // Lamp offsets are twips from the right edge: an 800-pixel window puts the client lamp at 800 -
  // 59 = 741.
  layout.clientLampLeft = windowWidth - kClientLampFromRight / kTwipsPerPixel;
  layout.serverLampLeft = windowWidth - kServerLampFromRight / kTwipsPerPixel;
  const int limit = layout.clientLampLeft - kLabelToLampGap;
  int left = kFirstLabelLeft;
  for (std::size_t i = 0; i < textWidths.size(); ++i) {
    layout.labelLeft[i] = left;
    // Clamped to the room left before the lamps, and never below zero.
    layout.labelWidth[i] = std::max(0, std::min(textWidths[i], limit - left));
    // Computed in twips so the 45-twip gap is 3 pixels: from 2 with 100 wide, (30+1500+45)/15 =
    // 105.
    left = nextLabelLeft(left * kTwipsPerPixel, textWidths[i] * kTwipsPerPixel) / kTwipsPerPixel;
  }
  return layout;
}

bool HiddenGesture::press(bool rightButton, unsigned modifiers) {
  // A press with no modifier restarts the count; any other combination leaves it as it is.
  if (modifiers == 0) count_ = 0;
  if (rightButton && modifiers == kShift) ++count_;
  if (count_ < 5) return false;
  count_ = 0;
  return true;
}

std::string withoutAccessKeys(std::string_view caption) {
  std::string title;
  for (char c : caption) {
    if (c != '&') title += c;
  }
  return title;
}

std::string guideAddress(std::string_view webSite, language::Language language) {
  return std::string(webSite) + (language == language::Language::Italian ? "/guida/index.htm" : "/guida/index.html");
}

std::string supportLink(std::string_view supportAddress) { return "mailto:" + std::string(supportAddress); }

}  // namespace vorna::mainwindow
