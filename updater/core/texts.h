#pragma once
// Every text the updater shows, in its two languages. Italian when ProgramFiles is
// exactly "C:\Programmi" (an Italian Windows), English otherwise.
#include <cstdint>
#include <optional>
#include <string>

#include "core/run_report.h"
#include "version/version_number.h"

namespace vorna::narvel {

enum class Language { Italian, English };

Language languageOf(const std::optional<std::string>& programFiles);

using ProgramVersion = VersionNumber;

struct WindowTexts {
  std::string caption;
  std::string title;
  std::string instructions;  // three lines joined by CR LF
  std::string activity;
  std::string upgrade;
  std::string cancel;
  std::string close;
};

WindowTexts windowTexts(Language language, const ProgramVersion& version);

// Lines of the run that stay Italian in both languages.
inline constexpr const char* kUpdateFinished = "Aggiornamento terminato";
inline constexpr const char* kUpdatedFromServer = "Aggiornamento effettuato tramite server";

// The list line of an HTTP state: text + code + ")"; nothing for a code outside 0..12.
std::optional<std::string> stateLine(int state, Language language);

// The run's own lines, in the window's language.
// The manifest that will judge the run's files was checked.
std::string manifestVerifiedLine(Language language, const std::string& version);
// No manifest can be trusted (failure is one of the Manifest kinds): nothing is replaced.
std::string manifestProblemLine(Language language, const Failure& failure);
// A newer shared copy that does not match the manifest: it is downloaded instead.
std::string sharedCopyRefusedLine(Language language, const std::string& fileName);
// One line per entry at the end of the run: what became of its file, and why.
std::string entryLine(Language language, const std::string& fileName, const EntryReport& report);
// The run's last line; a good run's is the Italian kUpdateFinished in both languages.
std::string conclusionLine(Language language, RunConclusion conclusion);

// The refusal shown when the window is closed while a run is in progress.
std::string runInProgressText(Language language);

// The download's progress under the list: bytes received of the announced length.
std::string progressText(Language language, std::uint64_t received, const std::optional<std::uint64_t>& length);

}  // namespace vorna::narvel
