#pragma once
// Dialogs on a terminal: messages are printed; a question is asked when standard input
// is a terminal and otherwise takes its safe answer, No.
#include <iosfwd>

#include "ports/dialogs.h"

namespace vorna::posix {

class ConsoleDialogs final : public Dialogs {
 public:
  ConsoleDialogs(std::istream& in, std::ostream& out, bool interactive) : in_(in), out_(out), interactive_(interactive) {}
  Answer show(const BoxMessage& box) override;
  std::optional<std::string> ask(const std::string& prompt, const std::string& title) override;

 private:
  std::istream& in_;
  std::ostream& out_;
  bool interactive_;
};

// Dialogs on the process's own terminal.
ConsoleDialogs& processConsole();

}  // namespace vorna::posix
