/*
 * Runs the version check as one Exchange per check. check cancels any exchange still running, then
 * starts a new one that arms the time limit, connects, writes the request line and reads until the
 * reply is complete or the server closes. Every path ends in finish, which acts only once: it
 * closes the socket, sets the shared state code and posts the outcome to done. The state int is
 * shared by the client and each of its exchanges, so stateCode reports whichever exchange wrote it
 * last.
 */
#include "net/version_client.h"

#include <array>

#include "activity/socket_state.h"

namespace vorna::net {

using asio::ip::tcp;

std::optional<VersionServer> parseVersionServer(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::error_code error;
  asio::ip::make_address_v4(text.substr(0, colon), error);
  if (error) return std::nullopt;
  const auto portText = text.substr(colon + 1);
  // Five digits at most keeps stoul from throwing on huge numbers, and the digit check also
  // refuses signs and blanks that stoul would accept.
  if (portText.empty() || portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const auto port = std::stoul(portText);
  if (port == 0 || port > 65535) return std::nullopt;
  return VersionServer{text.substr(0, colon), static_cast<std::uint16_t>(port)};
}

// One exchange; it keeps itself alive through its handlers until it has finished.
class VersionClient::Exchange : public std::enable_shared_from_this<Exchange> {
 public:
  Exchange(asio::io_context& io, std::shared_ptr<int> state, Handler done)
      : socket_(io), timer_(io), state_(std::move(state)), done_(std::move(done)) {}

  void start(const VersionServer& server, const std::string& requestLine, std::chrono::milliseconds limit) {
    request_ = requestLine;
    timer_.expires_after(limit);
    // The handler's shared_ptr keeps the exchange alive until the timer fires or is cancelled. A
    // cancel arrives as an error and is ignored; expiry fails the check at whatever step it has
    // reached.
    timer_.async_wait([self = shared_from_this()](std::error_code error) {
      if (!error) self->finish(version::Exchange::Failed, std::nullopt);
    });
    std::error_code invalid;
    const auto address = asio::ip::make_address_v4(server.address, invalid);
    // An address that does not parse ends the exchange before any connect; finish also cancels the
    // timer armed above.
    if (invalid) return finish(version::Exchange::Unreachable, std::nullopt);
    *state_ = activity::kConnecting;
    socket_.async_connect(tcp::endpoint(address, server.port), [self = shared_from_this()](std::error_code error) {
      self->onConnected(error);
    });
  }

  void cancel() { finish(version::Exchange::Failed, std::nullopt); }
  // Ends the exchange without telling anyone (its client is going away).
  void abandon() {
    // With done_ cleared first, finish posts nothing.
    done_ = nullptr;
    cancel();
  }

 private:
  void onConnected(std::error_code error) {
    // The connect may complete after a timeout or cancel has already finished the exchange; then
    // it does nothing.
    if (finished_) return;
    if (error) return finish(version::Exchange::Unreachable, std::nullopt);
    *state_ = activity::kConnected;
    asio::async_write(socket_, asio::buffer(request_), [self = shared_from_this()](std::error_code sent, std::size_t) {
      if (sent) return self->finish(version::Exchange::Failed, std::nullopt);
      self->readMore();
    });
  }

  // WSKD_DataArrival: the reply is gathered until it is whole or the server closes.
  void readMore() {
    if (finished_) return;
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](std::error_code error, std::size_t n) {
      // Bytes are appended even when an error comes with them. Any error, eof included, ends the
      // gathering, and parseReply decides whether what came is an answer.
      if (self->finished_) return;
      self->reply_.append(self->chunk_.data(), n);
      if (error || version::replyComplete(self->reply_)) {
        const auto newest = version::parseReply(self->reply_);
        return self->finish(newest ? version::Exchange::Answered : version::Exchange::Failed, newest);
      }
      self->readMore();
    });
  }

  void finish(version::Exchange exchange, const std::optional<version::NewestVersions>& newest) {
    if (finished_) return;
    // The timer, a cancel and late handlers may each call finish; only the first acts.
    finished_ = true;
    timer_.cancel();
    std::error_code ignored;
    // Closing the socket aborts a pending connect, write or read, whose handlers then see
    // finished_ and stop.
    socket_.close(ignored);
    *state_ = exchange == version::Exchange::Answered ? activity::kClosed : activity::kError;
    version::CheckOutcome outcome;
    outcome.exchange = exchange;
    if (newest) outcome.newest = *newest;
    // Always later, never inside the call that started or cancelled the exchange.
    if (done_) asio::post(socket_.get_executor(), [done = std::move(done_), outcome] { done(outcome); });
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  std::shared_ptr<int> state_;
  Handler done_;
  std::string request_;
  std::string reply_;
  // Each read takes at most kMaxReplyBytes.
  std::array<char, version::kMaxReplyBytes> chunk_{};
  bool finished_ = false;
};

VersionClient::VersionClient(asio::io_context& io) : io_(io), state_(std::make_shared<int>(activity::kClosed)) {}

VersionClient::~VersionClient() {
  // A pending exchange is kept alive by its handlers; abandoning it keeps it from calling done
  // after the client is gone.
  if (current_) current_->abandon();
}

void VersionClient::check(const VersionServer& server, const version::Request& request, Handler done,
                          std::chrono::milliseconds limit) {
  if (current_) current_->cancel();  // the socket is closed before the next exchange
  // The new exchange shares state_, so its kConnecting overwrites the kError the cancelled one
  // just set.
  current_ = std::make_shared<Exchange>(io_, state_, std::move(done));
  current_->start(server, version::requestLine(request), limit);
}

int VersionClient::stateCode() const { return *state_; }

}  // namespace vorna::net
