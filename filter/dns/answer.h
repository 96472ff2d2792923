#pragma once
// What one lookup came to, as a value: its kind and what that kind carries. The lookup's
// users test the kind; text is made of it in one place, answerRowText, for the rows of
// the block-list table.
#include <array>
#include <cstdint>
#include <string>

namespace vorna::dns {

struct Ipv4 {
  std::array<std::uint8_t, 4> octets{};

  std::string dotted() const;  // "a.b.c.d", each in decimal
  bool operator==(const Ipv4&) const = default;
};

enum class AnswerKind {
  Silence,       // no reply within the time limit
  Address,       // the reply holds an address record for the name
  NameError,     // response code 3: no such name
  NoRecord,      // response code 0, but no record of the type asked
  ResponseCode,  // any other non-zero response code (1, 2, 4, 5, or one without a name)
  Failure,       // the socket failed, or the server's address is unusable
  Report,        // a record of another type than A, reported as text (RFC 1035 3.3)
};

struct Answer {
  AnswerKind kind = AnswerKind::Silence;
  Ipv4 address;           // Address
  std::uint32_t ttl = 0;  // Address and Report: the record's time to live
  int code = 0;           // ResponseCode: the response code; Failure: the error number
  std::string detail;     // Failure: the error's description; Report: the record's report

  static Answer silence() { return {}; }
  static Answer addressRecord(Ipv4 address, std::uint32_t ttl) {
    return {.kind = AnswerKind::Address, .address = address, .ttl = ttl, .code = 0, .detail = {}};
  }
  static Answer nameError() { return of(AnswerKind::NameError); }
  static Answer noRecord() { return of(AnswerKind::NoRecord); }
  static Answer responseCode(int code) { return {.kind = AnswerKind::ResponseCode, .address = {}, .ttl = 0, .code = code, .detail = {}}; }
  static Answer failure(int number, std::string description) {
    return {.kind = AnswerKind::Failure, .address = {}, .ttl = 0, .code = number, .detail = std::move(description)};
  }
  static Answer report(std::string text, std::uint32_t ttl) {
    return {.kind = AnswerKind::Report, .address = {}, .ttl = ttl, .code = 0, .detail = std::move(text)};
  }
  static Answer of(AnswerKind kind) { return {.kind = kind, .address = {}, .ttl = 0, .code = 0, .detail = {}}; }

  // Nothing to go by: silence, or a response code without a name, whose row is as empty
  // as silence's.
  bool saysNothing() const;

  bool operator==(const Answer&) const = default;
};

inline constexpr const char* kInvalidDnsServer = "Invalid DNS server";
inline constexpr const char* kDisconnectedByPeer = "Disconnected by Peer";

// Texts of the program's own tables; only the section "ResponseCodes" exists (codes 0
// to 5). Anything else is the empty text.
std::string GetStr(const std::string& section, const std::string& key);

// "ERROR: " followed directly by the number and the description.
std::string errorAnswer(int number, const std::string& description);

// The answer as the block-list table shows it: "" for silence, "Address: a.b.c.d",
// "Name Error", "Record Unavailable", a response code's name ("" when it has none),
// "ERROR: " with the number and description, or the record's report.
std::string answerRowText(const Answer& answer);

}  // namespace vorna::dns
