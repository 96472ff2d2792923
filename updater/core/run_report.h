#pragma once
// What a run did, as data: for each entry whether it was updated, from where, or why not;
// and how the run as a whole ended. The texts module turns it into the list's lines.
#include <optional>

#include "core/failure.h"

namespace vorna::narvel {

struct EntryReport {
  enum class State {
    NotReached,        // the run ended before this entry
    Downloaded,        // replaced by a download that matched the manifest
    FromSharedFolder,  // replaced by the shared copy, which matched the manifest
    Failed,            // left as it was: failure says why
  };
  State state = State::NotReached;
  Failure failure;
  std::optional<Failure> notPassed;  // updated here, but the shared folder did not take it
};

enum class RunConclusion {
  Done,            // every entry updated
  DoneWithErrors,  // something failed: the lines above say what
  Cancelled,       // the user pressed Cancel
  NotPerformed,    // no trustworthy manifest: nothing was replaced
};

}  // namespace vorna::narvel
