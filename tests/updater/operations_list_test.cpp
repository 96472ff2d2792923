/*
 * Checks the updater's texts and bookkeeping without a network. OperationsList time-stamps each
 * line, mirrors it to a callback and suppresses a state already written. The free functions build
 * the state, window, run, conclusion and progress texts in English and Italian, and languageOf
 * chooses the language from a folder. ErrorReporter appends each error to the log as soon as it is
 * reported but shows all of them in a single box. Pausa waits on a steady clock through a Waiter.
 */
#include <gtest/gtest.h>

#include "core/error_report.h"
#include "core/operations_list.h"
#include "core/pause.h"
#include "core/texts.h"
#include "narvel_fakes.h"

namespace vorna::narvel::testing {
namespace {

class StubClock final : public clock::Clock {
 public:
  // Returns whatever the test last assigned to now, so a test can move the time between lines.
  clock::LocalTime localNow() const override { return now; }
  clock::LocalTime now{2026, 12, 6, 10, 15, 2, 0};
};

TEST(ListLine, TimeStampedAndMirroredToTheView) {
  StubClock clock;
  std::vector<std::string> shown;
  // The callback receives each line exactly as it is stored, time stamp included.
  OperationsList list(clock, Texts(Language::Italian), [&](const std::string& line) { shown.push_back(line); });
  list.showState(3);
  // The clock is changed between the two lines, so each line carries the time of its own call.
  clock.now = {2027, 1, 9, 7, 5, 9, 0};
  list.addLine("Aggiornamento terminato");
  const std::vector<std::string> expected{
      "06/12/2026 - 10:15:02 - Connessione al computer host in corso. (3)",
      "09/01/2027 - 07:05:09 - Aggiornamento terminato"};
  EXPECT_EQ(list.lines(), expected);
  EXPECT_EQ(shown, expected);
}

TEST(ListLine, StatesInEnglishOnlyFrom0To12) {
  // Only states 0 to 12 have texts; values outside that range yield nullopt in either language.
  EXPECT_EQ(stateLine(0, Texts(Language::English)), "No state. (0)");
  EXPECT_EQ(stateLine(12, Texts(Language::English)), "Request completed and data received. (12)");
  EXPECT_EQ(stateLine(12, Texts(Language::Italian)),
            "La richiesta è stata completata e sono stati ricevuti tutti i dati. (12)");
  EXPECT_EQ(stateLine(13, Texts(Language::English)), std::nullopt);
  EXPECT_EQ(stateLine(-1, Texts(Language::Italian)), std::nullopt);
}

// The sequence 1, 2, 3, 10, 12, 1, 13 is played twice. Only 1, 2, 3, 10 and 12 are written, once
// each: repeats are dropped and 13 has no text. That leaves five lines, and state 10 is at index
// 3.
TEST(Duplicates, EachStateIsWrittenOncePerProgramRun) {
  StubClock clock;
  OperationsList list(clock, Texts(Language::English), nullptr);
  for (int round = 0; round < 2; ++round)
    for (int state : {1, 2, 3, 10, 12, 1, 13}) list.showState(state);
  ASSERT_EQ(list.lines().size(), 5U);
  EXPECT_NE(list.lines()[3].find("Disconnected from computer. (10)"), std::string::npos);
}

struct DuplicateCase {
  const char* line;
  int state;
  bool stillFree;
};

TEST(Duplicates, LooksAtTheLastFourCharactersTrimmed) {
  // The cases show a state is taken as already written only when the trimmed last line ends in the
  // same four characters as " (N)". "own text(3)" ends in "t(3)" and stays free; "x (13)" matches
  // state 13 but not 3, and "x (1)" does not match 11. An empty line ends in its stamp, so state 0
  // stays free.
  const DuplicateCase cases[] = {
      {"own text (3)", 3, false}, {"own text (3) ", 3, false}, {"own text(3)", 3, true},
      {"(3)", 3, false},          {"x (13)", 3, true},         {"x (13)", 13, false},
      {"x (1)", 11, true},        {"", 0, true},
  };
  for (const auto& c : cases) {
    StubClock clock;
    OperationsList list(clock, Texts(Language::English), nullptr);
    list.addLine(c.line);
    // The line's own time stamp is in front; only its end counts.
    EXPECT_EQ(list.isNewState(c.state), c.stillFree) << '"' << c.line << "\" state " << c.state;
  }
}

TEST(WindowTexts, CaptionCarriesTheVersionInEitherLanguage) {
  // The caption joins the version's three numbers with dots.
  const auto english = windowTexts(Texts(Language::English), {1, 0, 20});
  EXPECT_EQ(english.caption, "Narvel - Version 1.0.20");
  EXPECT_EQ(english.instructions,
            "VORNA - Automatic programs upgrade.\r\nPress the button Upgrade to start the upgrade.\r\n"
            "Press the button Close to exit exit from program.");
  EXPECT_EQ(english.upgrade, "&Upgrade");
  const auto italian = windowTexts(Texts(Language::Italian), {2, 3, 4});
  EXPECT_EQ(italian.caption, "Narvel - Versione 2.3.4");
  EXPECT_EQ(italian.activity, "Attività eseguite durante l'aggiornamento");
  EXPECT_EQ(italian.close, "&Chiudi");
  EXPECT_EQ(english.cancel, "Ca&ncel");
  EXPECT_EQ(italian.cancel, "A&nnulla");
}

TEST(RunLines, SayWhatBecameOfEachFileInEitherLanguage) {
  using State = EntryReport::State;
  using Kind = Failure::Kind;
  // Builds a Failed report carrying the given kind and code, with 3 of 9 bytes received; the
  // CutShort case reads those counts.
  const auto failed = [](Kind kind, long code = 0) { return EntryReport{State::Failed, {kind, code, {}, {}, 3, 9}, {}}; };
  const struct {
    EntryReport report;
    const char* english;
    const char* italian;
  } cases[] = {
      {{State::Downloaded, {}, {}}, "f: updated", "f: aggiornato"},
      {{State::FromSharedFolder, {}, {}}, "f: updated from the shared folder", "f: aggiornato dalla cartella condivisa"},
      {{State::NotReached, {}, {}}, "f: not updated, upgrade stopped before this file",
       "f: non aggiornato, aggiornamento interrotto prima di questo file"},
      {failed(Kind::HttpStatus, 404), "f: not updated, the server answered 404",
       "f: non aggiornato, il server ha risposto 404"},
      {failed(Kind::Transport, 12029), "f: not updated, server not reachable (error 12029)",
       "f: non aggiornato, server non raggiungibile (errore 12029)"},
      {failed(Kind::CutShort), "f: not updated, download cut short (3 of 9 bytes)",
       "f: non aggiornato, download interrotto (3 di 9 byte)"},
      {failed(Kind::TimeLimit, 61), "f: not updated, download time limit passed (61 s)",
       "f: non aggiornato, tempo massimo del download superato (61 s)"},
      {failed(Kind::Cancelled), "f: not updated, upgrade cancelled", "f: non aggiornato, aggiornamento annullato"},
      {failed(Kind::NotInManifest), "f: not updated, not in the signed manifest",
       "f: non aggiornato, assente dal manifesto firmato"},
      {failed(Kind::Mismatch), "f: not updated, does not match the signed manifest",
       "f: non aggiornato, non corrisponde al manifesto firmato"},
      {failed(Kind::System, 5), "f: not updated, file error (error 5)", "f: non aggiornato, errore sul file (errore 5)"},
      {{State::Downloaded, {}, Failure{Kind::System, 53, {}, {}, 0, 0}},
       "f: updated; not passed to the shared folder (error 53)",
       "f: aggiornato; non passato alla cartella condivisa (errore 53)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entryLine(Texts(Language::English), "f", c.report), c.english);
    EXPECT_EQ(entryLine(Texts(Language::Italian), "f", c.report), c.italian);
  }
  // As these expectations show, the conclusion lines are the same Italian text whichever language
  // is passed.
  EXPECT_EQ(conclusionLine(Texts(Language::English), RunConclusion::Done), "Aggiornamento terminato");
  EXPECT_EQ(conclusionLine(Texts(Language::Italian), RunConclusion::DoneWithErrors), "Aggiornamento terminato con errori");
  EXPECT_EQ(conclusionLine(Texts(Language::Italian), RunConclusion::NotPerformed), "Aggiornamento non eseguito");
  // The Detail text of the failure, here the two versions compared, is placed in parentheses in
  // the manifest line.
  EXPECT_EQ(manifestProblemLine(Texts(Language::Italian), {Kind::ManifestOlder, 0, "1.0.0 < 1.0.1", {}, 0, 0}),
            "Manifesto di una versione precedente a quella installata (1.0.0 < 1.0.1): nessun file sostituito");
  EXPECT_EQ(manifestProblemLine(Texts(Language::Italian), {Kind::ManifestMissing, 0, {}, {}, 0, 0}),
            "Manifesto firmato non trovato: nessun file sostituito");
  EXPECT_EQ(sharedCopyRefusedLine(Texts(Language::Italian), "f"),
            "f: copia nella cartella condivisa rifiutata, non corrisponde al manifesto firmato");
}

TEST(WindowTexts, EveryTextInBothLanguagesAndTheProgressLine) {
  for (int id = 1; id <= kLastEntry; ++id) {
    // Ids after Cancel and before State0, and after State12 and before ManifestVerified, are
    // skipped. Every other id up to kLastEntry must have non-empty text in both languages.
    const bool unused = (id > static_cast<int>(Text::Cancel) && id < static_cast<int>(Text::State0)) ||
                        (id > static_cast<int>(Text::State12) && id < static_cast<int>(Text::ManifestVerified));
    if (unused) continue;
    SCOPED_TRACE(id);
    EXPECT_FALSE(catalogue()(Text(id), Language::Italian).empty());
    EXPECT_FALSE(catalogue()(Text(id), Language::English).empty());
  }
  EXPECT_EQ(progressText(Texts(Language::English), 512, 2048), "Received 512 of 2048 bytes");
  // With no known length, the progress text gives only the count received.
  EXPECT_EQ(progressText(Texts(Language::Italian), 7, std::nullopt), "Ricevuti 7 byte");
  EXPECT_EQ(Texts(Language::Italian)(Text::RunInProgress),
            "Aggiornamento in corso: attendere la fine, o premere Annulla, prima di chiudere.");
}

TEST(WindowTexts, ItalianOnlyForExactlyTheItalianProgramFolder) {
  // The match is exact: case matters and a trailing backslash counts. Any other folder, or no
  // folder at all, means English.
  EXPECT_EQ(languageOf(std::string("C:\\Programmi")), Language::Italian);
  EXPECT_EQ(languageOf(std::string("C:\\programmi")), Language::English);
  EXPECT_EQ(languageOf(std::string("C:\\Programmi\\")), Language::English);
  EXPECT_EQ(languageOf(std::string("C:\\Program Files")), Language::English);
  EXPECT_EQ(languageOf(std::nullopt), Language::English);
}

TEST(ErrorReport, EachErrorLogsAtOnceAndAllShowInOneBox) {
  MemoryFiles files;
  StubClock clock;
  clock.now = {2026, 3, 7, 9, 5, 2, 6};
  RecordingView box;
  ErrorReporter reporter(files, clock, box, "E:\\Tools\\Narvel.LOG");
  reporter.report({404, "HTTP status 404 Not Found"}, "Aggiorna_Da_Internet");
  reporter.report({5, "Access is denied."}, "Avvia_Aggiornamento");
  // Each report is written to the log at once: a time stamp down to the second, the code, the text
  // and the routine, joined by " - " and ended by CRLF.
  EXPECT_EQ(files.bytes("E:\\Tools\\Narvel.LOG"),
            "2026/03/07-09:05:02 - 404 - HTTP status 404 Not Found - Aggiorna_Da_Internet\r\n"
            "2026/03/07-09:05:02 - 5 - Access is denied. - Avvia_Aggiornamento\r\n");
  EXPECT_TRUE(box.errors.empty()) << "no box before the end";
  reporter.showCollected();
  ASSERT_EQ(box.errors.size(), 1U);
  // The box joins each collected error, code, text and routine on separate lines, with a blank
  // line between errors.
  EXPECT_EQ(box.errors[0],
            "404 HTTP status 404 Not Found\r\nRoutine: Aggiorna_Da_Internet\r\n\r\n"
            "5 Access is denied.\r\nRoutine: Avvia_Aggiornamento");
  // Showing empties the collection, so a second call opens no box.
  reporter.showCollected();
  EXPECT_EQ(box.errors.size(), 1U) << "each error is shown once";
}

TEST(Pause, EndsWhenTheMonotonicTimeHasPassedThoughTheWaiterWakesEarly) {
  FakeSteadyClock clock;
  ClockWaiter waiter(clock);
  waiter.step = std::chrono::milliseconds(300);  // window events wake it
  // Sixteen waits of 300 ms reach 4.8 s, and a seventeenth of 200 ms ends the pause exactly at 5
  // s. The pause therefore never asks for more than the time that remains.
  Pausa(5, clock, waiter);
  EXPECT_EQ(waiter.total, std::chrono::seconds(5));
  EXPECT_EQ(waiter.waits, 17);
}

TEST(Pause, ZeroSecondsDoesNotWait) {
  FakeSteadyClock clock;
  ClockWaiter waiter(clock);
  // A pause of zero seconds returns without calling the waiter even once.
  Pausa(0, clock, waiter);
  EXPECT_EQ(waiter.waits, 0);
}

}  // namespace
}  // namespace vorna::narvel::testing
