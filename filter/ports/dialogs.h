#pragma once
// Messages and questions to the user, as a port. On Windows these are message boxes
// posted to the UI thread; on Linux they go to the terminal.
#include <optional>
#include <string>

namespace vorna {

enum class Buttons { Ok, YesNo };
enum class BoxIcon { None, Critical, Question, Exclamation, Information };
enum class Answer { Ok, Yes, No };

struct BoxMessage {
  std::string text;   // UTF-8; lines separated by CR LF
  std::string title;  // the program's title
  Buttons buttons = Buttons::Ok;
  BoxIcon icon = BoxIcon::None;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the box and returns the button chosen. Where nobody can answer, a question
  // takes its safe answer, No.
  virtual Answer show(const BoxMessage& box) = 0;
  // An input box; nothing when cancelled.
  virtual std::optional<std::string> ask(const std::string& prompt, const std::string& title) = 0;
};

// Dialogs nobody sees, for work that must not wait for a person (an uninstaller's
// command): a message is dropped, a question takes its safe answer, No.
class NoDialogs final : public Dialogs {
 public:
  Answer show(const BoxMessage& box) override { return box.buttons == Buttons::Ok ? Answer::Ok : Answer::No; }
  std::optional<std::string> ask(const std::string&, const std::string&) override { return std::nullopt; }
};

}  // namespace vorna
