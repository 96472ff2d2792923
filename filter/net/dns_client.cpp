#include "net/dns_client.h"

#include <optional>
#include <utility>

#include "net/dns_socket_pool.h"
#include "net/shared_timer.h"
#include "dns/answer_text.h"
#include "dns/dns_query.h"
#include "activity/socket_state.h"
#include "text/ascii.h"
#include "text/system_error_text.h"

namespace vorna::net {

// What the client and its lookups share: which lookup is the latest, the state of its
// socket, the sockets idle between lookups and the timer of every lookup's resend and
// time limit. Lookups hold it weakly; the timer holds the lookups waiting, so those still
// in flight when the client goes end with it, unanswered.
struct DnsClient::Shared {
  explicit Shared(asio::io_context& io) : sockets(io), timer(io) {}
  std::uint64_t latest = 0;
  int state = activity::kClosed;
  DnsSocketPool sockets;
  SharedTimer timer;
};

class DnsClient::Lookup : public std::enable_shared_from_this<DnsClient::Lookup> {
 public:
  Lookup(asio::io_context& io, Dialogs& dialogs, std::weak_ptr<Shared> shared, std::uint64_t serial, Handler done)
      : resolver_(io), dialogs_(dialogs), shared_(std::move(shared)), serial_(serial),
        done_(std::move(done)) {}

  ~Lookup() {
    if (socket_) socket_->close();  // dropped unfinished with the client: not for the pool
  }

  void start(const std::string& server, std::uint16_t port, std::string QueryName, std::uint16_t type,
             std::uint16_t identifier, std::chrono::milliseconds limit) {
    QueryName_ = std::move(QueryName);
    type_ = type;
    identifier_ = identifier;
    deadline_ = std::chrono::steady_clock::now() + limit;
    starting_ = true;
    InitiateQuery(server, port);
    starting_ = false;
  }

 private:
  // Finds the server's address (a host name is resolved first), then sends from a
  // socket of the pool.
  void InitiateQuery(const std::string& server, std::uint16_t port) {
    asio::error_code error;
    const auto address = asio::ip::make_address_v4(server, error);
    if (!error) return takeSocketAndSend(asio::ip::udp::endpoint(address, port));
    if (server.empty()) return fail(0, dns::kInvalidDnsServer);
    wait(false);  // the time limit runs while the name is resolved
    resolver_.async_resolve(asio::ip::udp::v4(), server, std::to_string(port),
                            [self = shared_from_this()](std::error_code failed, auto results) {
                              if (failed || results.empty()) return self->fail(0, dns::kInvalidDnsServer);
                              self->takeSocketAndSend(results.begin()->endpoint());
                            });
  }

  void takeSocketAndSend(const asio::ip::udp::endpoint& server) {
    if (finished_) return;
    server_ = server;
    auto shared = shared_.lock();
    if (shared) socket_ = shared->sockets.take();
    if (!socket_) return fail(0, dns::kInvalidDnsServer);
    socket_->use([weak = weak_from_this()](std::error_code error, std::span<const std::uint8_t> datagram,
                                            const asio::ip::udp::endpoint& sender) {
      if (auto self = weak.lock()) self->takeReply(error, datagram, sender);
    });
    setState(activity::kOpen);
    SendQuery();
  }

  // Builds the message for QueryName and sends it as one datagram. UDP may lose it (or
  // its reply): the same datagram goes once more when the reply is late, so one loss
  // costs about a second instead of the whole time limit.
  void SendQuery() {
    query_ = dns::buildQuery(QueryName_, identifier_, dialogs_, type_);
    std::size_t questionName = 12;
    askedName_ = dns::GetName(dns::ByteReader(query_), questionName).value_or("");
    asio::error_code error;
    socket_->sendTo(query_, server_, error);
    if (error) return fail(0, dns::kInvalidDnsServer);
    wait(true);
  }

  // One wait at a time on the client's shared timer, which a lookup that ends leaves
  // without cancelling anything: the resend when asked for and still before the time
  // limit, then the time limit.
  void wait(bool resendFirst) {
    const auto shared = shared_.lock();
    if (!shared) return;  // the client is gone: so is the lookup
    const auto resendAt = std::chrono::steady_clock::now() + kResendAfter;
    const bool resend = resendFirst && resendAt < deadline_;
    wait_ = shared->timer.at(resend ? resendAt : deadline_, [self = shared_from_this(), resend] {
      self->wait_.reset();
      if (self->finished_) return;
      if (!resend) return self->finish(dns::Answer::silence(), activity::kClosed);
      asio::error_code ignored;  // a failed second send leaves the first one's chance
      self->socket_->sendTo(self->query_, self->server_, ignored);
      self->wait(false);
    });
  }

  void fail(int number, const std::string& description) {
    finish(dns::Answer::failure(number, description), activity::kError);
  }

  // Anything but this lookup's reply is ignored, and the socket goes on receiving.
  void takeReply(std::error_code error, std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) {
    if (finished_) return;
    if (error) return fail(error.value(), text::systemErrorText(error));
    if (sender != server_) return;
    const auto message = dns::ParseMessage(datagram);
    if (!message || !isOurReply(*message)) return;
    if (auto answer = dns::answerOf(*message, dns::ByteReader(datagram))) finish(std::move(*answer), activity::kClosed);
  }

  bool isOurReply(const dns::DnsMessage& message) const {
    if (!message.qr || message.identifier != identifier_) return false;
    const auto& question = message.questions.front();
    return question.type == type_ && text::equalsIgnoreAsciiCase(question.name, askedName_);
  }

  void finish(dns::Answer answer, int state) {
    if (finished_) return;
    finished_ = true;
    const auto self = shared_from_this();  // the timer may hold the last reference
    if (auto shared = shared_.lock(); shared && wait_) shared->timer.drop(*wait_);
    wait_.reset();
    resolver_.cancel();
    giveBackSocket();
    setState(state);
    // Never inside lookup() itself: from there through the event loop; from a handler
    // of the lookup's own at once (a post is two wineserver requests under Wine).
    if (starting_) {
      asio::post(resolver_.get_executor(), [done = std::move(done_), answer = std::move(answer)] { done(answer); });
      return;
    }
    std::exchange(done_, {})(answer);
  }

  // Before the answer is handed over, so that a lookup started from the handler may
  // take the same socket.
  void giveBackSocket() {
    if (!socket_) return;
    if (auto shared = shared_.lock()) {
      shared->sockets.giveBack(std::move(socket_));
    } else {
      socket_->close();
    }
    socket_.reset();
  }

  void setState(int state) {
    if (auto shared = shared_.lock(); shared && shared->latest == serial_) shared->state = state;
  }

  std::shared_ptr<DnsSocket> socket_;  // from the pool, while the lookup runs
  std::optional<SharedTimer::Key> wait_;  // the resend, then the time limit
  std::chrono::steady_clock::time_point deadline_;
  bool starting_ = false;  // inside start(), so inside lookup()
  asio::ip::udp::resolver resolver_;
  Dialogs& dialogs_;
  std::weak_ptr<Shared> shared_;
  std::uint64_t serial_;
  Handler done_;
  std::string QueryName_;
  std::string askedName_;  // the question as it went out
  std::uint16_t type_ = 1;
  std::uint16_t identifier_ = 0;
  std::vector<std::uint8_t> query_;
  asio::ip::udp::endpoint server_;
  bool finished_ = false;
};

DnsClient::DnsClient(asio::io_context& io, Dialogs& dialogs)
    : io_(io), dialogs_(dialogs), shared_(std::make_shared<Shared>(io)), identifiers_(std::random_device{}()) {}

DnsClient::~DnsClient() = default;

void DnsClient::lookup(const std::string& server, std::uint16_t port, const std::string& QueryName,
                       std::chrono::milliseconds limit, Handler done, std::uint16_t type) {
  const auto identifier = static_cast<std::uint16_t>(identifiers_() & 0xffff);
  const auto serial = ++shared_->latest;
  shared_->state = activity::kClosed;
  auto lookup = std::make_shared<Lookup>(io_, dialogs_, shared_, serial, std::move(done));
  lookup->start(server, port, QueryName, type, identifier, limit);
}

int DnsClient::stateCode() const { return shared_->state; }

}  // namespace vorna::net
