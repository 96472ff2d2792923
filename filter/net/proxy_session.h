#pragma once
// One mail-client connection and its upstream connection: sockets only. What to send
// where is the pure Pop3Session's; this class moves the bytes, keeps each direction
// within a bound of unsent data, and confines a fault to its own session.
#include <asio.hpp>
#include <array>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/judged_message.h"
#include "net/proxy_state.h"
#include "net/upstream_stream.h"
#include "proxy/held_reply.h"
#include "proxy/session_report.h"

namespace vorna::net {

// Reading from one side stops while this much waits to be sent to the other, and
// reading the client also while this much waits to be sent back to it (the answers the
// proxy gives itself) or this many of its commands wait for their replies.
inline constexpr std::size_t kUnsentBound = std::size_t{4} << 20;
inline constexpr std::size_t kQueuedCommandBound = 4096;
// A POP3 client waits for the greeting; the upstream connection is opened once the
// client has said nothing for this long (or said something that is not HTTP). A client
// that speaks at once, as a browser does, is heard within a millisecond, and within
// about 18 ms on a machine running three times as much as it has cores; twice that keeps
// such a request from causing an upstream connection without making every session wait
// long. A request heard later still reaches nothing: the first line before the greeting
// is judged whether or not the server was connected meanwhile.
inline constexpr std::chrono::milliseconds kFirstWordsWait{40};

// A stream's queued writes, sent one after another: bytes, held bytes in memory written
// where they lie, and held bytes read from their file a piece at a time. Bytes in memory
// that follow one another go in one gathered write, on a stream that takes several
// buffers at once.
class Writer {
 public:
  using Handler = std::function<void(std::error_code)>;  // after each write
  using Buffers = std::vector<asio::const_buffer>;
  // Writes every byte of the buffers to the stream, then calls its handler.
  using WriteFunction = std::function<void(const Buffers&, UpstreamStream::Handler)>;
  Writer(asio::any_io_executor executor, WriteFunction write, std::size_t mostBuffers = 1)
      : executor_(std::move(executor)), write_(std::move(write)), mostBuffers_(mostBuffers) {}
  void send(std::string bytes, const Handler& handler);
  // The client's bytes of a session output: toClient with its held parts between.
  void send(std::string bytes, std::vector<proxy::HeldPart> parts, const Handler& handler);
  std::size_t unsent() const { return unsent_; }
  bool idle() const { return queue_.empty(); }
  // The session has ended: what waits is dropped, and held memory with it; a write under
  // way keeps its bytes until it completes.
  void dropWaiting();

 private:
  struct Pending {
    std::string bytes;
    proxy::HeldPart part;  // when part.block or part.file is set, the bytes are there
    bool fromFile() const { return part.file && !part.block; }
    std::size_t size() const { return part.block || part.file ? part.size() : bytes.size(); }
    asio::const_buffer inMemory() const;
  };
  void queue(Pending pending, const Handler& handler);
  void next(Handler handler);
  bool readFilePiece();
  asio::any_io_executor executor_;
  WriteFunction write_;
  std::size_t mostBuffers_;
  std::deque<Pending> queue_;
  std::size_t unsent_ = 0;
  bool writing_ = false;
  std::size_t writingEntries_ = 0;  // entries at the queue's front the write under way takes
  Buffers buffers_;
  std::vector<char> piece_;  // what was read from a file, being written
};

class ProxySession : public std::enable_shared_from_this<ProxySession> {
 public:
  ProxySession(std::shared_ptr<Pop3Proxy::State> proxy, asio::ip::tcp::socket client, int accountNumber);

  int accountNumber() const { return accountNumber_; }
  void stop() { close(); }
  bool clientConnected() const { return !closed_; }
  int upstreamState() const;
  bool upstreamEncrypted() const { return stream_ && stream_->encrypted(); }

  // POP_Connect: the account's real server, within the time limit, once the client has
  // shown that it is no web page.
  void start();

 private:
  void connectUpstream();
  void resolved(const asio::ip::tcp::resolver::results_type& results);
  // The upstream stream as the account's Security says: plain, TLS, STLS then TLS, or
  // (auto) STLS then TLS when CAPA offers it, else plain.
  void openUpstream();
  void negotiateTls();
  void readGreeting(bool thenCapabilities);
  void askCapabilities();
  void capabilitiesRead(std::size_t replySize);
  void goOnPlain();
  void askForStls();
  void connected();
  // The upstream side cannot be used as the account requires: the client is told why
  // in one "-ERR" line, the log gets one line (and a box, unless only the log is asked
  // for), and nothing goes unencrypted.
  enum class Report { Box, LogOnly };
  void refuse(const std::string& reason, Report report = Report::Box);
  bool mayReadClient() const;
  void readClient();
  void clientBytes(std::string_view bytes);
  void judgeFirstWords();
  void readServer();
  void resumeReads();
  void apply(proxy::SessionOutput out);
  void analyse();
  void released(const analysis::Verdict& verdict);
  // The history gets the released message once nothing waits to be written to the client.
  void handOverJudged();
  void wrote(const std::error_code& error, const char* step);
  void endWhenWritten();
  void failed(const std::error_code& error, const char* tag, const char* step);
  void fault(const char* tag, const char* step, std::exception_ptr exception);
  void close();
  // The real server could not be reached: the session ends, and the status says why.
  void notReached(const std::error_code& error);
  // Runs a handler's work; an exception ends this session only, with a log line.
  template <typename Work>
  void guarded(const char* tag, const char* step, Work&& work) {
    try {
      work();
    } catch (...) {
      fault(tag, step, std::current_exception());
    }
  }
  // A completion handler that keeps the session alive and runs its work guarded: every
  // handler of the session goes through here.
  template <typename Work>
  auto guard(const char* tag, const char* step, Work work) {
    return [self = shared_from_this(), tag, step, work = std::move(work)](auto&&... results) mutable {
      self->guarded(tag, step, [&] { work(std::forward<decltype(results)>(results)...); });
    };
  }

  std::shared_ptr<Pop3Proxy::State> proxy_;
  asio::ip::tcp::socket client_;
  asio::ip::tcp::socket server_;
  std::unique_ptr<UpstreamStream> stream_;  // over server_ once it is open
  asio::streambuf stlsLines_{64 * 1024};    // the greeting and STLS's reply, read before TLS
  std::string greeting_;                    // handed to the session once TLS is up
  asio::ip::tcp::resolver resolver_;
  asio::steady_timer connectTimer_;
  asio::steady_timer firstWordsTimer_;
  std::string early_;  // client bytes before the upstream side is ready or they are judged
  enum class FirstWords { Unknown, Pop3 } firstWords_ = FirstWords::Unknown;
  bool connecting_ = false;  // the upstream connection has been asked for
  bool greeted_ = false;     // something has been queued for the client
  int accountNumber_;
  settings::Account account_;
  proxy::Pop3Session session_;
  Writer toClient_;
  Writer toServer_;
  std::array<char, 16 * 1024> clientBuffer_{};
  // Each session holds one, beside the held-message budget: small enough that twenty
  // sessions stay within a tenth of the default budget together with their file pieces.
  std::vector<char> serverBuffer_ = std::vector<char>(128 * 1024);
  // A released message for the history, handed over once the client's writes are done,
  // so recording never competes with the message on its way to the client.
  std::optional<history::JudgedMessage> judgedWaiting_;
  bool closed_ = false;
  bool serverGone_ = false;
  bool ending_ = false;
  bool upstreamConnected_ = false;
  bool negotiating_ = false;  // connected, the upstream stream not yet open
  bool readingClient_ = false;
  bool readingServer_ = false;
  bool everConnected_ = false;  // the upstream stream was open once
  proxy::FetchReport report_;   // for the status: how this fetch went
  std::optional<analysis::Verdict> decidedAtOnce_;  // waiting for the outermost apply
  bool applying_ = false;
};

}  // namespace vorna::net
