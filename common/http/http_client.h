#pragma once
// An HTTP GET as a port: the client reports its progress as state codes and hands the
// body over piece by piece, so the caller decides what a response may replace.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorna::http {

// The states a transfer passes through, in the numbering the updater's list shows.
enum class ClientState : int {
  None = 0,
  Resolving = 1,
  Resolved = 2,
  Connecting = 3,
  Connected = 4,
  Requesting = 5,
  RequestSent = 6,
  Receiving = 7,
  ResponseReceived = 8,
  Closing = 9,
  Closed = 10,
  Error = 11,
  ResponseCompleted = 12,
};

class FetchEvents {
 public:
  virtual ~FetchEvents() = default;
  virtual void state(ClientState state) = 0;
  // The status line and the announced length; false ends the transfer before the body.
  virtual bool response(int status, const std::optional<std::uint64_t>& length) = 0;
  // One piece of the body; false ends the transfer (the receiver could not keep it).
  virtual bool body(std::string_view bytes) = 0;
};

struct FetchResult {
  enum class Kind {
    Complete,   // the whole body arrived (as long as announced, when announced)
    Declined,   // response() or body() said no
    Transport,  // no response: name, connection, time limit; error and errorText say which
    CutShort,   // the connection ended before the announced length
    Aborted,    // abort() ended it
  };
  Kind kind = Kind::Transport;
  int status = 0;
  std::string reason;  // the status line's reason phrase
  std::uint64_t received = 0;
  std::optional<std::uint64_t> length;
  long error = 0;
  std::string errorText;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Synchronous; events arrive on the calling thread.
  virtual FetchResult get(const std::string& url, FetchEvents& events) = 0;
  // Ends whatever the client still holds open for the last transfer.
  virtual void cancel() = 0;
  // From any thread: ends the transfer in progress (get returns Aborted as soon as its
  // current call to the network comes back). Without one in progress, nothing happens.
  virtual void abort() = 0;
};

}  // namespace vorna::http
