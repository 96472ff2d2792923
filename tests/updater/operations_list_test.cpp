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
  clock::LocalTime localNow() const override { return now; }
  clock::LocalTime now{2026, 12, 6, 10, 15, 2, 0};
};

TEST(ListLine, TimeStampedAndMirroredToTheView) {
  StubClock clock;
  std::vector<std::string> shown;
  OperationsList list(clock, Texts(Language::Italian), [&](const std::string& line) { shown.push_back(line); });
  list.showState(3);
  clock.now = {2027, 1, 9, 7, 5, 9, 0};
  list.addLine("Aggiornamento terminato");
  const std::vector<std::string> expected{
      "06/12/2026 - 10:15:02 - Connessione al computer host in corso. (3)",
      "09/01/2027 - 07:05:09 - Aggiornamento terminato"};
  EXPECT_EQ(list.lines(), expected);
  EXPECT_EQ(shown, expected);
}

TEST(ListLine, StatesInEnglishOnlyFrom0To12) {
  EXPECT_EQ(stateLine(0, Texts(Language::English)), "No state. (0)");
  EXPECT_EQ(stateLine(12, Texts(Language::English)), "Request completed and data received. (12)");
  EXPECT_EQ(stateLine(12, Texts(Language::Italian)),
            "La richiesta è stata completata e sono stati ricevuti tutti i dati. (12)");
  EXPECT_EQ(stateLine(13, Texts(Language::English)), std::nullopt);
  EXPECT_EQ(stateLine(-1, Texts(Language::Italian)), std::nullopt);
}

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
}

TEST(WindowTexts, EveryTextInBothLanguagesAndTheProgressLine) {
  for (int id = 1; id <= kLastEntry; ++id) {
    if (id > static_cast<int>(Text::Bytes) && id < static_cast<int>(Text::State0)) continue;  // unused numbers
    SCOPED_TRACE(id);
    EXPECT_FALSE(catalogue()(Text(id), Language::Italian).empty());
    EXPECT_FALSE(catalogue()(Text(id), Language::English).empty());
  }
  EXPECT_EQ(progressText(Texts(Language::English), 512, 2048), "Received 512 of 2048 bytes");
  EXPECT_EQ(progressText(Texts(Language::Italian), 7, std::nullopt), "Ricevuti 7 byte");
  EXPECT_EQ(Texts(Language::Italian)(Text::RunInProgress),
            "Aggiornamento in corso: attendere la fine prima di chiudere.");
}

TEST(WindowTexts, ItalianOnlyForExactlyTheItalianProgramFolder) {
  EXPECT_EQ(languageOf(std::string("C:\\Programmi")), Language::Italian);
  EXPECT_EQ(languageOf(std::string("C:\\programmi")), Language::English);
  EXPECT_EQ(languageOf(std::string("C:\\Programmi\\")), Language::English);
  EXPECT_EQ(languageOf(std::string("C:\\Program Files")), Language::English);
  EXPECT_EQ(languageOf(std::nullopt), Language::English);
}

TEST(ErrorReport, BoxAndLogLineOfOneError) {
  MemoryFiles files;
  StubClock clock;
  clock.now = {2026, 3, 7, 9, 5, 2, 6};
  RecordingView box;
  ErrorReporter reporter(files, clock, box, "E:\\Tools\\Narvel.LOG");
  reporter.report({404, "HTTP status 404 Not Found"}, "Aggiorna_Da_Internet");
  reporter.report({5, "Access is denied."}, "Avvia_Aggiornamento");
  EXPECT_EQ(files.bytes("E:\\Tools\\Narvel.LOG"),
            "2026/03/07-09:05:02 - 404 - HTTP status 404 Not Found - Aggiorna_Da_Internet\r\n"
            "2026/03/07-09:05:02 - 5 - Access is denied. - Avvia_Aggiornamento\r\n");
  ASSERT_EQ(box.errors.size(), 2U);
  EXPECT_EQ(box.errors[0], "404 HTTP status 404 Not Found\r\nRoutine: Aggiorna_Da_Internet");
}

TEST(Pause, EndsWhenTheMonotonicTimeHasPassedThoughTheWaiterWakesEarly) {
  FakeSteadyClock clock;
  ClockWaiter waiter(clock);
  waiter.step = std::chrono::milliseconds(300);  // window events wake it
  Pausa(5, clock, waiter);
  EXPECT_EQ(waiter.total, std::chrono::seconds(5));
  EXPECT_EQ(waiter.waits, 17);
}

TEST(Pause, ZeroSecondsDoesNotWait) {
  FakeSteadyClock clock;
  ClockWaiter waiter(clock);
  Pausa(0, clock, waiter);
  EXPECT_EQ(waiter.waits, 0);
}

}  // namespace
}  // namespace vorna::narvel::testing
