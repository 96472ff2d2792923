#pragma once
// The teaching commands as both programs run them (`vorna learn ...`, `VORNA.exe /learn
// ...`): the program folder's settings, texts and store, no filter started.
#include <iosfwd>
#include <string>
#include <vector>

namespace vorna::app {

// words: the command ("learn" or "classify") and its arguments. Returns the exit status.
int runTeachingCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& errors,
                       bool progressInPlace);

}  // namespace vorna::app
