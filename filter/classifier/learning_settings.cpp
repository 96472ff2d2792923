/*
 * Reads the [Learning] values from VORNA.INI, keeping each at its default unless its text passes a
 * strict check. It also turns a score and the learned counts into a judgement and into text for
 * display.
 */
#include "classifier/learning_settings.h"

#include <algorithm>
#include <cmath>

#include "settings/ini_access.h"
#include "text/ascii.h"

namespace vorna::classifier {

std::optional<double> parseCutoff(std::string_view text) {
  text = text::trimBlanks(text);
  // Twelve characters at most keep the digits an exact whole number in a double.
  if (text.empty() || text.size() > 12) return std::nullopt;
  // Digits and one point: the digits as a whole number, divided once by a power of ten,
  // so "0.95" is exactly the double 0.95.
  double digits = 0;
  double scale = 1;
  bool point = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!text::isAsciiDigit(c)) return std::nullopt;
    digits = digits * 10 + (c - '0');
    if (point) scale *= 10;
  }
  const double value = digits / scale;
  // ".8" reads as 0.8 and "1." as 1; "0.5" and "." (value 0) fall outside the range and are
  // refused.
  if (value <= 0.5 || value > 1.0) return std::nullopt;
  return value;
}

LearningSettings readLearningSettings(profile::ProfileStore& store, const settings::ProgramFolder& folder) {
  LearningSettings result;
  const auto path = folder.file(settings::kSettingsFile);
  const auto enabledText = settings::readSetting(store, kLearningSection, "Enabled", path);
  // Only a literal 0 turns learning off; any other text, empty included, leaves it on.
  result.enabled = text::trimBlanks(enabledText) != "0";
  if (const auto cutoff = parseCutoff(settings::readSetting(store, kLearningSection, "SpamCutoff", path))) {
    result.spamCutoff = *cutoff;
  }
  // A whole number from 1 to 100000; anything else keeps the default.
  const auto minimumText = settings::readSetting(store, kLearningSection, "MinimumOfEach", path);
  const auto minimum = text::trimBlanks(minimumText);
  // Six digits at most keep stoul in range; "100001" passes here, and the range check then refuses
  // it.
  if (!minimum.empty() && minimum.size() <= 6 &&
      std::all_of(minimum.begin(), minimum.end(), [](char c) { return text::isAsciiDigit(c); })) {
    const auto value = static_cast<std::uint32_t>(std::stoul(std::string(minimum)));
    if (value >= 1 && value <= 100000) result.minimumOfEach = value;
  }
  return result;
}

// With the default of 20, twenty spam and nineteen good messages keep the classifier inactive.
bool isActive(const LearningSettings& settings, MessageCounts learned) {
  return settings.enabled && learned.spam >= settings.minimumOfEach && learned.good >= settings.minimumOfEach;
}

Judgement judgementOf(double score, const LearningSettings& settings) {
  // Spam is tested first; with the defaults, 0.5 lies between 0.2 and 0.75 and is unsure.
  if (score >= settings.spamCutoff) return Judgement::Spam;
  if (score < settings.goodCutoff) return Judgement::Good;
  return Judgement::Unsure;
}

std::string_view judgementName(Judgement judgement) {
  switch (judgement) {
    case Judgement::Spam: return "spam";
    case Judgement::Unsure: return "unsure";
    case Judgement::Good: return "good";
  }
  return "";
}

std::string scoreText(double score) {
  // The tiny nudge lets a product that falls a hair under a whole thousandth, through double
  // rounding, count as that thousandth; 0.1234 shows "0.123" and 1 shows "1.000".
  const auto thousandths = static_cast<long>(std::floor(std::clamp(score, 0.0, 1.0) * 1000.0 + 1e-9));
  std::string out = std::to_string(thousandths / 1000) + ".";
  const auto rest = thousandths % 1000;
  out += static_cast<char>('0' + rest / 100);
  out += static_cast<char>('0' + rest / 10 % 10);
  out += static_cast<char>('0' + rest % 10);
  return out;
}

}  // namespace vorna::classifier
