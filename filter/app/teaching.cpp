/*
 * Loads what has been learned from the store file and runs the teaching and history commands
 * against the running program's folder. Each command builds its own ProgramFolderFiles, so the
 * files, profile store, settings and store locker live only for that command; withRecentMessages
 * adds a history over the same folder for commands that act on recorded messages. learnFromFolder
 * takes its collaborators from the caller instead and folds the learn command's output into one
 * line. runTeachingCommand sends a learn naming recorded messages to the history, and every other
 * learn or classify to the classifier through a TeachingContext.
 */
#include "app/teaching.h"

#include <sstream>

#include "classifier/file_store_locker.h"
#include "classifier/store_file.h"
#include "classifier/teaching_command.h"
#include "clock/clock.h"
#include "fs/file_system.h"
#include "history/history_command.h"
#include "language/texts.h"
#include "text/line_forwarding_buffer.h"
#include "profile/profile_store.h"
#include "settings/safe_addresses.h"
#include "settings/settings.h"

namespace vorna::app {

LearnedStart loadLearned(fs::FileSystem& files, profile::ProfileStore& store, const settings::ProgramFolder& folder) {
  auto loaded = classifier::loadStore(files, folder.file(classifier::kStoreFile));
  // Only a Damaged or Unreadable store gives no filter; any other state builds one from the
  // knowledge loadStore returned.
  if (loaded.state == classifier::StoreState::Damaged || loaded.state == classifier::StoreState::Unreadable) {
    return {nullptr, true};
  }
  // The knowledge and the filter are shared as const, so the engine and the recorder can hold the
  // same filter while a reload replaces it.
  return {std::make_shared<const classifier::LearnedFilter>(
              std::make_shared<const classifier::Knowledge>(std::move(loaded.knowledge)),
              classifier::readLearningSettings(store, folder)),
          false};
}

std::string learnedStateText(const LearnedStart& learned, const language::Texts& texts) {
  // The filter is null exactly when unreadable is set, so either can decide which text is shown.
  if (!learned.filter) return texts(language::Text::StoreDamaged);
  const auto messages = learned.filter->knowledge().messages();
  // LearnedSoFar is filled in order with spam messages, good messages and the minimum of each; 40
  // spam, 12 good and a minimum of 20 give the values 40, 12, 20.
  return language::withValues(texts(language::Text::LearnedSoFar),
                              {std::to_string(messages.spam), std::to_string(messages.good),
                               std::to_string(learned.filter->settings().minimumOfEach)});
}

namespace {

// What one command works with: the running program's folder, its files and settings.
struct ProgramFolderFiles {
  fs::StdFileSystem files;
  // Declared after files, which it is made from, and before settings, which is read through it:
  // declaration order is build order here.
  std::unique_ptr<profile::ProfileStore> store = profile::makePlatformProfileStore(files);
  settings::ProgramFolder folder = settings::runningProgramFolder();
  settings::Settings settings = settings::loadSettings(*store, folder);
  const clock::Clock& clock = clock::systemClock();
  // One locker per command, shared by the history and the teaching context built over this folder.
  classifier::FileStoreLocker locker;
};

// The recent messages' presenter over the program folder, for one command.
int withRecentMessages(Dialogs& dialogs,
                       const std::function<int(history::RecentMessages&)>& command) {
  ProgramFolderFiles program;
  history::History history(program.files, program.locker, program.folder);
  settings::SafeAddressList safeList;
  // A running filter takes what is learned, and a changed safe list, from its files.
  history::RecentMessages messages({history, program.files, program.locker, program.folder,
                                    classifier::readLearningSettings(*program.store, program.folder), program.clock,
                                    dialogs, language::Texts(program.settings), safeList});
  // The command runs while program, history and messages are alive; all of them end when this
  // returns.
  return command(messages);
}

}  // namespace

std::string learnFromFolder(const std::string& path, classifier::Kind kind, fs::FileSystem& files,
                            profile::ProfileStore& store, const settings::ProgramFolder& folder,
                            const clock::Clock& clock, const language::Texts& texts, classifier::StoreLocker& locker,
                            const std::function<void(const std::string&)>& line) {
  const classifier::TeachingContext context{files,
                                            locker,
                                            folder,
                                            classifier::readLearningSettings(store, folder),
                                            texts,
                                            clock,
                                            clock::realSteadyClock(),
                                            classifier::walkMessages,
                                            true,  // progress in place: shown, not kept
                                            "VORNA.exe /"};
  // out collects the summary whole; errors writes through the forwarding buffer, which passes each
  // line on to line and keeps it for the joined result.
  std::ostringstream out;
  text::LineForwardingBuffer forwarding(line);
  std::ostream errors(&forwarding);
  // The kind becomes the learn command's spam or ham word, as if typed after learn.
  classifier::runLearnCommand({kind == classifier::Kind::Spam ? "spam" : "ham", path}, context, out, errors);
  // The summary first; what could not be read or written after it, on one line.
  std::string lines = out.str() + forwarding.kept();
  std::string shown;
  // Lines are joined with two spaces and empty ones dropped: "Learned 3\n\nskipped a.eml\n" gives
  // "Learned 3  skipped a.eml". Without a newline find returns npos, which min clamps to the
  // text's size, so the rest is taken whole.
  for (std::size_t at = 0; at < lines.size();) {
    const auto end = std::min(lines.find('\n', at), lines.size());
    const auto part = lines.substr(at, end - at);
    if (!part.empty()) shown += (shown.empty() ? "" : "  ") + part;
    at = end + 1;
  }
  return shown;
}

int runHistoryCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& errors) {
  NoDialogs dialogs;
  // The history command gets NoDialogs rather than a caller's dialogs.
  return withRecentMessages(dialogs, [&](history::RecentMessages& messages) {
    return history::runHistoryCommand(words, messages, out, errors);
  });
}

int runTeachingCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& errors,
                       bool progressInPlace, const std::string& program, Dialogs& dialogs) {
  // The arguments drop the command word; words.at(0) is the command itself.
  const std::vector<std::string> arguments(words.begin() + 1, words.end());
  // Only learn can name recorded messages; classify, and learn with other arguments, go to the
  // classifier below.
  if (words.at(0) == "learn" && history::namesRecordedMessages(arguments)) {
    return withRecentMessages(dialogs, [&](history::RecentMessages& messages) {
      return history::runLearnByIdCommand(arguments, messages, out, errors);
    });
  }
  ProgramFolderFiles here;
  const classifier::TeachingContext context{here.files,
                                            here.locker,
                                            here.folder,
                                            classifier::readLearningSettings(*here.store, here.folder),
                                            language::Texts(here.settings),
                                            here.clock,
                                            clock::realSteadyClock(),
                                            classifier::walkMessages,
                                            progressInPlace,
                                            program};
  if (words.at(0) == "learn") return classifier::runLearnCommand(arguments, context, out, errors);
  // Any command other than learn runs as classify.
  return classifier::runClassifyCommand(arguments, context, out, errors);
}

}  // namespace vorna::app
