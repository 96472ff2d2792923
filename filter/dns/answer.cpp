/*
 * Turns a lookup's Answer into the text of its block-list row. A response code's name comes from
 * GetStr's fixed table of six, and failures pass through errorAnswer. saysNothing marks the
 * answers whose row would be empty.
 */
#include "dns/answer.h"

namespace vorna::dns {

std::string Ipv4::dotted() const {
  return std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." + std::to_string(octets[2]) + "." +
         std::to_string(octets[3]);
}

namespace {

// Response codes 0 to 5 have names (RFC 1035 4.1.1); the others are shown as nothing.
bool hasName(int responseCode) { return responseCode >= 0 && responseCode <= 5; }

}  // namespace

bool Answer::saysNothing() const {
  return kind == AnswerKind::Silence || (kind == AnswerKind::ResponseCode && !hasName(code));
}

std::string GetStr(const std::string& section, const std::string& key) {
  if (section != "ResponseCodes") return {};
  static const char* const kTexts[] = {"No Error", "Format Error", "Server Failure",
                                       "Name Error", "Not Implemented", "Refused"};
  for (int code = 0; code < 6; ++code) {
    // The key must match a code's decimal text exactly, so "3" gives "Name Error", while "03" or
    // "6" give the empty text.
    if (key == std::to_string(code)) return kTexts[code];
  }
  return {};
}

std::string errorAnswer(int number, const std::string& description) {
  // No separator is added: errorAnswer(7, "abc") gives "ERROR: 7abc".
  return "ERROR: " + std::to_string(number) + description;
}

std::string answerRowText(const Answer& answer) {
  switch (answer.kind) {
    case AnswerKind::Silence: return {};
    case AnswerKind::Address: return "Address: " + answer.address.dotted();
    case AnswerKind::NameError: return GetStr("ResponseCodes", "3");
    case AnswerKind::NoRecord: return "Record Unavailable";
    // A code without a name, such as 9, gives "", the same row as silence.
    case AnswerKind::ResponseCode: return GetStr("ResponseCodes", std::to_string(answer.code));
    case AnswerKind::Failure: return errorAnswer(answer.code, answer.detail);
    case AnswerKind::Report: return answer.detail;
  }
  return {};
}

}  // namespace vorna::dns
