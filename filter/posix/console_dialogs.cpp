/*
 * Implements the terminal dialogs. Each box is printed with its title and its text without CRs. An
 * Ok box returns at once, while a question or a prompt reads standard input only when it is
 * interactive. processConsole gives one shared instance bound to cin and cout.
 */
#include "posix/console_dialogs.h"

#include <unistd.h>

#include <iostream>
#include <string>

namespace vorna::posix {
namespace {

// Terminal lines end in LF; the texts carry CR LF for the Windows boxes.
std::string forTerminal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

}  // namespace

Answer ConsoleDialogs::show(const BoxMessage& box) {
  out_ << "[" << box.title << "] " << forTerminal(box.text) << "\n";
  if (box.buttons == Buttons::Ok) return Answer::Ok;
  if (!interactive_) {
    out_ << "(no terminal to answer: No)\n";
    return Answer::No;
  }
  std::string reply;
  // Asks again until a line is exactly y, Y, n or N; end of input answers No.
  for (;;) {
    out_ << "[y/n] " << std::flush;
    if (!std::getline(in_, reply)) return Answer::No;
    if (reply == "y" || reply == "Y") return Answer::Yes;
    if (reply == "n" || reply == "N") return Answer::No;
  }
}

std::optional<std::string> ConsoleDialogs::ask(const std::string& prompt, const std::string& title) {
  out_ << "[" << title << "] " << prompt << ": " << std::flush;
  if (!interactive_) return std::nullopt;
  std::string reply;
  // An empty line comes back as empty text, not as a cancel; only end of input gives nothing.
  if (!std::getline(in_, reply)) return std::nullopt;
  return reply;
}

ConsoleDialogs& processConsole() {
  // Built on the first call; it is interactive only when standard input is a terminal.
  static ConsoleDialogs console(std::cin, std::cout, isatty(STDIN_FILENO) != 0);
  return console;
}

}  // namespace vorna::posix
