#pragma once
// Small made-up mail to teach the classifier in tests: spam about cheap pills and loans,
// good mail about meetings and code, each message a different mix of its kind's words.
#include <string>
#include <vector>

#include "classifier/knowledge.h"
#include "classifier/readable_text.h"

namespace vorna::testing {

inline std::string messageOf(const std::string& from, const std::string& subject, const std::string& body) {
  return "From: " + from + "\r\nSubject: " + subject + "\r\nContent-Type: text/plain\r\n\r\n" + body + "\r\n";
}

inline std::vector<std::string> wordsOf(int kind) {
  if (kind == 0) {
    return {"cheap", "pills", "loan", "approved", "winner", "bonus", "casino", "discount", "pharmacy", "credit",
            "guaranteed", "unsubscribe", "limited", "offer", "click", "luxury", "replica", "watches"};
  }
  return {"meeting", "agenda", "review", "patch", "build", "release", "notes", "minutes", "thanks", "tomorrow",
          "schedule", "compiler", "branch", "merge", "question", "lunch", "project", "report"};
}

// The n-th made-up message of a kind (0 spam, 1 good): a few of its words, chosen by n.
inline std::string madeUpMessage(int kind, int n) {
  const auto words = wordsOf(kind);
  std::string body;
  for (int i = 0; i < 8; ++i) body += words[static_cast<std::size_t>((n * 7 + i * 5 + i * i) % words.size())] + " ";
  const auto from = kind == 0 ? "deals" + std::to_string(n) + "@promo.example.biz" : "colleague@work.example.org";
  return messageOf(from, kind == 0 ? "Special offer " + std::to_string(n) : "Project notes " + std::to_string(n), body);
}

inline classifier::Knowledge trainedKnowledge(int eachKind = 30) {
  classifier::Knowledge knowledge;
  for (int n = 0; n < eachKind; ++n) {
    knowledge.learn(classifier::readableTextOf(madeUpMessage(0, n)), classifier::Kind::Spam, 1);
    knowledge.learn(classifier::readableTextOf(madeUpMessage(1, n)), classifier::Kind::Good, 1);
  }
  return knowledge;
}

// Messages not learned: no keyword, no charset rule, no relay address, so the fixed
// rules let both through.
inline std::string newSpam() {
  return messageOf("win@promo.example.biz", "Special offer today", "cheap replica watches, discount luxury offer");
}
inline std::string newGood() {
  return messageOf("colleague@work.example.org", "Project notes", "agenda for the meeting tomorrow and the build");
}

}  // namespace vorna::testing
