#pragma once
// How the engine reaches the program's interface: a call posted to the UI side, from
// the engine's thread. VORNA.exe's UI thread runs its window messages; the headless
// program has no other thread, so there the call runs at once.
#include <functional>

namespace vorna {

class UiDispatch {
 public:
  virtual ~UiDispatch() = default;
  // Runs call on the UI side, after the calls posted before it.
  virtual void post(std::function<void()> call) = 0;
};

// The UI side is the engine's own thread.
class SameThreadDispatch final : public UiDispatch {
 public:
  void post(std::function<void()> call) override { call(); }
};

}  // namespace vorna
