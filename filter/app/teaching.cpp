#include "app/teaching.h"

#include "classifier/teaching_command.h"
#include "clock/clock.h"
#include "fs/file_system.h"
#include "language/texts.h"
#include "profile/profile_store.h"
#include "settings/settings.h"

namespace vorna::app {

int runTeachingCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& errors,
                       bool progressInPlace) {
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  const auto folder = settings::runningProgramFolder();
  const auto settings = settings::Carica_Impostazioni(*store, folder);
  const auto texts = language::Carica_Testi();
  const auto clock = clock::makeSystemClock();
  const classifier::TeachingContext context{files,
                                            folder,
                                            classifier::readLearningSettings(*store, folder),
                                            [&](int entry) { return texts(entry, settings.Language); },
                                            *clock,
                                            clock::realSteadyClock(),
                                            classifier::walkMessages,
                                            progressInPlace};
  const std::vector<std::string> arguments(words.begin() + 1, words.end());
  if (words.at(0) == "learn") return classifier::runLearnCommand(arguments, context, out, errors);
  return classifier::runClassifyCommand(arguments, context, out, errors);
}

}  // namespace vorna::app
