#pragma once
// Every text the updater shows, in its two languages, on the same catalogue as the
// filter's: one enum of text ids (Narvel's own entry numbers) and one two-language table.
// The language is chosen once, at start: Italian when ProgramFiles is exactly
// "C:\Programmi" (an Italian Windows), English otherwise; the window and the list take
// the texts in that language and never pick one themselves.
#include <cstdint>
#include <optional>
#include <string>

#include "common/version/version_number.h"
#include "core/run_report.h"
#include "text/catalogue.h"

namespace vorna::narvel {

using text::Language;

enum class Text : int {
  Caption = 1,  // followed by the version
  Title = 2,
  Instruction1 = 3,  // the three lines of instructions
  Instruction2 = 4,
  Instruction3 = 5,
  Activity = 6,
  Upgrade = 7,
  Close = 8,
  RunInProgress = 9,  // the refusal to close while a run is in progress
  Received = 10,      // the progress: Received, the bytes, Of, the length, Bytes
  Of = 11,
  Bytes = 12,
  Cancel = 13,
  State0 = 20,  // the HTTP client's states 0..12, each followed by its code and ")"
  State12 = 32,
  // The run's own lines: the manifest, each entry's fate and the conclusion.
  ManifestVerified = 40,  // followed by the version and Verified
  Verified = 41,
  NothingReplaced = 42,
  ManifestMissing = 43,
  ManifestNotTrusted = 44,
  ManifestOlder = 45,  // followed by the manifest's version and ")"
  SharedRefused = 46,
  Updated = 47,
  UpdatedFromShared = 48,
  NotUpdated = 49,  // followed by the reason
  NotPassed = 50,   // followed by the error number and ")"
  NotReached = 51,
  ServerAnswered = 52,
  NoServer = 53,
  CutShort = 54,
  TimeLimit = 55,
  Cancelled = 56,
  NotInManifest = 57,
  Mismatch = 58,
  FileError = 59,
  InternalError = 60,
  DoneWithErrors = 61,
  RunCancelled = 62,
  NotPerformed = 63,
};

inline constexpr int kLastEntry = 63;
using Catalogue = text::Catalogue<Text, kLastEntry>;

// The table with both languages, made on first use.
const Catalogue& catalogue();

Language languageOf(const std::optional<std::string>& programFiles);

// The catalogue in the language chosen at start.
class Texts {
 public:
  explicit Texts(Language language) : language_(language) {}
  const std::string& operator()(Text id) const { return catalogue()(id, language_); }
  Language language() const { return language_; }

 private:
  Language language_;
};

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

WindowTexts windowTexts(const Texts& texts, const ProgramVersion& version);

// Lines of the run that stay Italian in both languages.
inline constexpr const char* kUpdateFinished = "Aggiornamento terminato";
inline constexpr const char* kUpdatedFromServer = "Aggiornamento effettuato tramite server";

// The list line of an HTTP state: text + code + ")"; nothing for a code outside 0..12.
std::optional<std::string> stateLine(int state, const Texts& texts);

// The run's own lines, in the window's language.
// The manifest that will judge the run's files was checked.
std::string manifestVerifiedLine(const Texts& texts, const std::string& version);
// No manifest can be trusted (failure is one of the Manifest kinds): nothing is replaced.
std::string manifestProblemLine(const Texts& texts, const Failure& failure);
// A newer shared copy that does not match the manifest: it is downloaded instead.
std::string sharedCopyRefusedLine(const Texts& texts, const std::string& fileName);
// One line per entry at the end of the run: what became of its file, and why.
std::string entryLine(const Texts& texts, const std::string& fileName, const EntryReport& report);
// The run's last line; a good run's is the Italian kUpdateFinished in both languages.
std::string conclusionLine(const Texts& texts, RunConclusion conclusion);

// The download's progress under the list: bytes received of the announced length.
std::string progressText(const Texts& texts, std::uint64_t received, const std::optional<std::uint64_t>& length);

}  // namespace vorna::narvel
