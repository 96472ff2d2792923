/*
 * Maps one command's words onto a SafeAddressEditor built from the context. For add, delete and
 * import, the list is then written through the editor's close.
 */
#include "safelist/safe_command.h"

#include <ostream>

namespace vorna::safelist {
namespace {

constexpr const char* kUsage =
    "usage: vorna safe list\n"
    "       vorna safe add ADDRESS\n"
    "       vorna safe delete ADDRESS\n"
    "       vorna safe import FILE.csv\n";

int closing(SafeAddressEditor& editor, Outcome outcome) {
  if (outcome != Outcome::Done) return 1;
  return editor.close() ? 0 : 1;
}

}  // namespace

int runSafeCommand(const std::vector<std::string>& words, SafeAddressContext context, std::ostream& out,
                   std::ostream& errors) {
  SafeAddressEditor editor(std::move(context));
  const auto verb = words.empty() ? std::string() : words[0];
  // Listing prints the sorted rows and never writes the file.
  if (verb == "list" && words.size() == 1) {
    for (const auto& address : editor.rows()) out << address << '\n';
    return 0;
  }
  // An empty or missing argument, or extra words, falls through to the usage text and status 2.
  if (words.size() == 2 && !words[1].empty()) {
    if (verb == "add") {
      editor.setText(words[1]);
      return closing(editor, editor.addTyped());
    }
    if (verb == "delete") {
      editor.setText(words[1]);
      const auto outcome = editor.deleteTyped();
      if (outcome == Outcome::Nothing) errors << "vorna safe: " << words[1] << " is not in the list\n";
      return closing(editor, outcome);
    }
    if (verb == "import") return closing(editor, editor.importCsv(words[1]));
  }
  errors << kUsage;
  return 2;
}

}  // namespace vorna::safelist
