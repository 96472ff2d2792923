/*
 * RecordingDialogs keeps every box shown and every prompt asked so tests can inspect them. It
 * returns the typed reply for prompts. FixedClock returns a set local time until set() changes it.
 */
#pragma once
// Small fakes of the ports for tests.
#include <vector>

#include "clock/clock.h"
#include "ports/dialogs.h"

namespace vorna::testing {

class RecordingDialogs final : public Dialogs {
 public:
  Answer show(const BoxMessage& box) override {
    shown.push_back(box);
    // Only Yes/No boxes get the configurable answer, which is No by default. Every other box
    // returns Ok.
    return box.buttons == Buttons::YesNo ? answer : Answer::Ok;
  }
  std::optional<std::string> ask(const std::string& prompt, const std::string&) override {
    asked.push_back(prompt);
    return typed;
  }

  std::vector<BoxMessage> shown;
  std::vector<std::string> asked;
  Answer answer = Answer::No;
  std::optional<std::string> typed;
};

class FixedClock final : public clock::Clock {
 public:
  explicit FixedClock(clock::LocalTime now) : now_(now) {}
  clock::LocalTime localNow() const override { return now_; }
  void set(clock::LocalTime now) { now_ = now; }

 private:
  clock::LocalTime now_;
};

}  // namespace vorna::testing
