#pragma once
// HttpClient through WinINet: InternetConnect + HttpOpenRequest + HttpSendRequest, with
// the time limits on the connection and request handles, where the system honours them
// (a receive limit on the session handle is ignored by some WinINet builds, and a silent
// server then holds the request for minutes). The body is read as it arrives (no read
// waits to fill its buffer), so abort() from another thread, which closes the request's
// handles, ends a transfer within one piece of a trickling server.
#include <memory>

#include "http/http_client.h"

namespace vorna::http {

struct TimeLimits {
  unsigned long connectMs = 15000;
  unsigned long receiveMs = 20000;
};

class WinInetClient final : public HttpClient {
 public:
  explicit WinInetClient(TimeLimits limits = {});
  ~WinInetClient() override;
  FetchResult get(const std::string& url, FetchEvents& events) override;
  void cancel() override;
  void abort() override;

 private:
  struct Handles;
  TimeLimits limits_;
  std::unique_ptr<Handles> handles_;
};

}  // namespace vorna::http
