#include "net/proxy_session.h"

#include <utility>

#include "classifier/readable_text.h"
#include "net/blocklist_service.h"
#include "activity/socket_state.h"
#include "proxy/http_request_line.h"
#include "settings/own_listeners.h"
#include "text/system_error_text.h"

namespace vorna::net {
namespace {

using asio::ip::tcp;

constexpr const char* kClientTag = "WSKO_Error ";
constexpr const char* kServerTag = "WSKP_Error ";
constexpr const char* kClientRead = "WSKO_DataArrival = WSKO(Index).GetData SrvData";
constexpr const char* kToServer = "WSKO_DataArrival = WSKP.SendData SrvData";
constexpr const char* kServerRead = "WSKP_DataArrival = WSKP.GetData strData";
constexpr const char* kToClient = "WSKP_DataArrival = WSKO(Indice).SendData strData";
constexpr const char* kRelease = "WSKP_DataArrival = WSKO(Indice).SendData DatiRicevuti";
constexpr const char* kUpstreamOpen = "POP_Connect (WSKP) security";

bool isDisconnect(const std::error_code& error) {
  return error == asio::error::eof || error == asio::error::connection_reset ||
         error == asio::error::connection_aborted || error == asio::error::broken_pipe ||
         error == asio::error::operation_aborted || error == asio::error::not_connected;
}

}  // namespace

// A file is read a piece at a time, so a message released from one never sits in memory whole.
constexpr std::size_t kFilePiece = 128 * 1024;
// Buffers in one gathered write to the client.
constexpr std::size_t kMostGathered = 64;
// asio's own conditions end a write operation every 64 KB. Under Wine each operation
// costs several trips to the wineserver, so the client's bytes go in operations of up to
// this much: as many bytes as the socket takes at a time.
constexpr std::size_t kLargestWriteStep = std::size_t{16} << 20;

std::size_t writeStep(const std::error_code& error, std::size_t) { return error ? 0 : kLargestWriteStep; }

asio::const_buffer Writer::Pending::inMemory() const {
  if (part.block) return asio::buffer(part.block->bytes.data() + part.from, part.size());
  return asio::buffer(bytes);
}
// What the history keeps of a message is read from at most this much of it, as the
// classifier reads a message (classifier::ReadingLimits::rawBytes).
constexpr std::size_t kRecordedBytes = classifier::ReadingLimits{}.rawBytes;

void Writer::send(std::string bytes, const Handler& handler) {
  if (bytes.empty()) return;
  queue({std::move(bytes), {}}, handler);
}

void Writer::send(std::string bytes, std::vector<proxy::HeldPart> parts, const Handler& handler) {
  std::size_t done = 0;
  for (auto& part : parts) {
    send(bytes.substr(done, part.at - done), handler);
    done = part.at;
    if (part.size() > 0) queue({{}, std::move(part)}, handler);
  }
  send(done == 0 ? std::move(bytes) : bytes.substr(done), handler);
}

void Writer::queue(Pending pending, const Handler& handler) {
  unsent_ += pending.size();
  queue_.push_back(std::move(pending));
  if (!writing_) next(handler);
}

void Writer::dropWaiting() {
  const auto kept = writing_ ? writingEntries_ : 0;
  for (auto at = kept; at < queue_.size(); ++at) unsent_ -= queue_[at].size();
  queue_.resize(kept);
}

void Writer::next(Handler handler) {
  buffers_.clear();
  if (queue_.front().fromFile()) {
    if (!readFilePiece()) {
      writing_ = true;  // nothing more is written: the session ends on the error
      writingEntries_ = 0;
      // Reported as a failed write, after the caller's work, as any write failure is.
      return asio::post(executor_, [handler] { handler(std::make_error_code(std::errc::io_error)); });
    }
    buffers_.push_back(asio::buffer(piece_));
  } else {
    for (const auto& pending : queue_) {
      if (pending.fromFile() || buffers_.size() == mostBuffers_) break;
      buffers_.push_back(pending.inMemory());
    }
  }
  writing_ = true;
  writingEntries_ = queue_.front().fromFile() ? 1 : buffers_.size();
  write_(buffers_, [this, handler](std::error_code error, std::size_t written) {
    writing_ = false;
    if (!error) {
      unsent_ -= written;
      auto& front = queue_.front();
      if (front.fromFile()) {
        front.part.from += written;
        if (front.part.from == front.part.to) queue_.pop_front();
      } else {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(writingEntries_));
      }
      if (!queue_.empty()) next(handler);
    }
    handler(error);
  });
}

bool Writer::readFilePiece() {
  const auto& part = queue_.front().part;
  piece_.resize(std::min(kFilePiece, part.size()));
  return part.file->read(part.from, piece_) == piece_.size();
}

ProxySession::ProxySession(std::shared_ptr<Pop3Proxy::State> proxy, tcp::socket client, int accountNumber)
    : proxy_(std::move(proxy)),
      client_(std::move(client)),
      server_(proxy_->io),
      resolver_(proxy_->io),
      connectTimer_(proxy_->io),
      firstWordsTimer_(proxy_->io),
      accountNumber_(accountNumber),
      account_(proxy_->accounts[static_cast<std::size_t>(accountNumber - 1)]),
      session_(proxy_->limits, proxy_->openFile, proxy_->budget),
      toClient_(
          proxy_->io.get_executor(),
          [this](const Writer::Buffers& bytes, UpstreamStream::Handler done) {
            asio::async_write(client_, bytes, writeStep, guard(kClientTag, kRelease, std::move(done)));
          },
          kMostGathered),
      toServer_(proxy_->io.get_executor(), [this](const Writer::Buffers& bytes, UpstreamStream::Handler done) {
        stream_->asyncWrite(bytes.front(), guard(kServerTag, kToServer, std::move(done)));
      }) {}

int ProxySession::upstreamState() const {
  if (closed_) return activity::kClosed;
  return upstreamConnected_ ? activity::kConnected : activity::kConnecting;
}

void ProxySession::start() {
  ++proxy_->sessions;
  proxy_->resetTimer.cancel();
  if (proxy_->sessionsOf(accountNumber_) > kMostSessionsPerAccount) {
    // Mail clients open one session per account; a web page could open hundreds.
    toClient_.send("-ERR too many connections to this account at once\r\n",
                   guard(kClientTag, kRelease, [this](std::error_code e) { wrote(e, kRelease); }));
    return endWhenWritten();
  }
  if (account_.Server.empty()) return close();
  connectTimer_.expires_after(kConnectTimeLimit);
  connectTimer_.async_wait(guard(kServerTag, kServerRead, [this](std::error_code error) {
    if (error) return;
    // Connected but stuck in TLS or STLS: the mail client is told why, as for any refusal.
    if (negotiating_) return refuse("no TLS answer from the server within the time limit");
    report_.detail = "no answer within " + std::to_string(kConnectTimeLimit.count()) + " s";
    close();
  }));
  readClient();
  firstWordsTimer_.expires_after(kFirstWordsWait);
  firstWordsTimer_.async_wait(guard(kServerTag, kServerRead, [this](std::error_code error) {
    // Silence, as from a POP3 client waiting for its greeting: the server may be asked.
    if (!error && early_.empty()) connectUpstream();
  }));
}

void ProxySession::connectUpstream() {
  if (closed_ || connecting_) return;
  connecting_ = true;
  const auto port = settings::portNumberOf(account_.PortNr);
  if (!port) {
    proxy_->events.error({13, "Type mismatch"}, "POP_Connect (WSKP) 13 Type mismatch POP_Connect (WSKP) = "
                                                "WSKP.Protocol = sckTCPProtocol");
    return close();
  }
  resolver_.async_resolve(account_.Server, std::to_string(*port),
                          guard(kServerTag, kServerRead, [this](std::error_code error, tcp::resolver::results_type results) {
                            if (error) return notReached(error);
                            resolved(results);
                          }));
}

void ProxySession::resolved(const tcp::resolver::results_type& results) {
  if (closed_) return;
  // An account that names one of the filter's own ports would connect to itself, and that
  // connection to itself again, without end.
  for (const auto& entry : results) {
    if (proxy_->isOwnListener(entry.endpoint())) {
      return refuse("this is VORNA's own port " + std::to_string(entry.endpoint().port()) +
                        " on this computer, not the provider's POP3 server",
                    Report::LogOnly);
    }
  }
  asio::async_connect(server_, results, guard(kServerTag, kServerRead, [this](std::error_code failed, const tcp::endpoint&) {
                        if (failed) return notReached(failed);
                        openUpstream();
                      }));
}

void ProxySession::openUpstream() {
  if (closed_) return;
  negotiating_ = true;
  switch (account_.security) {
    case settings::Security::None:
      stream_ = makePlainStream(server_);
      return connected();
    case settings::Security::Auto: return readGreeting(true);
    case settings::Security::Tls: return negotiateTls();
    case settings::Security::StartTls: return readGreeting(false);
    case settings::Security::Invalid: return refuse("the account's Security is not none, auto, tls or starttls");
  }
}

void ProxySession::negotiateTls() {
  startTls(server_, {account_.Server, proxy_->caFile},
           guard(kServerTag, kServerRead, [this](std::unique_ptr<UpstreamStream> stream, std::optional<TlsFailure> failure) {
             if (closed_) return;
             if (failure) return refuse(tlsFailureText(*failure));
             stream_ = std::move(stream);
             connected();
           }));
}

// The server's greeting, read before TLS; it reaches the client once the stream is open.
// Then STLS (RFC 2595), or first CAPA (RFC 2449) to learn whether STLS is offered.
void ProxySession::readGreeting(bool thenCapabilities) {
  asio::async_read_until(server_, stlsLines_, "\r\n",
                         guard(kServerTag, kServerRead, [this, thenCapabilities](std::error_code error, std::size_t n) {
                           if (closed_) return;
                           if (error) return refuse("no greeting before STLS");
                           greeting_.assign(asio::buffers_begin(stlsLines_.data()),
                                            asio::buffers_begin(stlsLines_.data()) + static_cast<std::ptrdiff_t>(n));
                           stlsLines_.consume(n);
                           if (!greeting_.starts_with("+OK")) return refuse("the server's greeting is not +OK");
                           thenCapabilities ? askCapabilities() : askForStls();
                         }));
}

void ProxySession::askCapabilities() {
  static const std::string kCapa = "CAPA\r\n";
  asio::async_write(server_, asio::buffer(kCapa), guard(kServerTag, kServerRead, [this](std::error_code error, std::size_t) {
                      if (closed_) return;
                      if (error) return goOnPlain();  // the server has gone: the session sees it
                      asio::async_read_until(server_, stlsLines_, "\r\n",
                                             guard(kServerTag, kServerRead, [this](std::error_code failed, std::size_t n) {
                                               if (closed_) return;
                                               if (failed) return goOnPlain();
                                               const std::string status(asio::buffers_begin(stlsLines_.data()),
                                                                        asio::buffers_begin(stlsLines_.data()) +
                                                                            static_cast<std::ptrdiff_t>(n));
                                               if (!status.starts_with("+OK")) {  // no CAPA: no STLS either
                                                 stlsLines_.consume(n);
                                                 return goOnPlain();
                                               }
                                               capabilitiesRead(n);
                                             }));
                    }));
}

// The list after CAPA's "+OK" line, through its end line.
void ProxySession::capabilitiesRead(std::size_t statusSize) {
  asio::async_read_until(
      server_, stlsLines_, "\r\n.\r\n", guard(kServerTag, kServerRead, [this, statusSize](std::error_code failed, std::size_t n) {
        if (closed_) return;
        if (failed == asio::error::not_found) return refuse("the server's capability list is longer than 64 KB");
        if (failed) return goOnPlain();
        const std::string reply(asio::buffers_begin(stlsLines_.data()),
                                asio::buffers_begin(stlsLines_.data()) + static_cast<std::ptrdiff_t>(n));
        stlsLines_.consume(n);
        std::string_view lines(reply);
        lines.remove_prefix(statusSize);
        for (auto lf = lines.find('\n'); lf != std::string_view::npos; lf = lines.find('\n')) {
          // Offered: TLS it is, with the certificate checked, and no way back to plain.
          if (proxy::keywordIs(lines.substr(0, lf + 1), "STLS")) return askForStls();
          lines.remove_prefix(lf + 1);
        }
        goOnPlain();
      }));
}

// The server offers no STLS: plain, as for an account without security. What the server
// sent after its capability list follows the greeting.
void ProxySession::goOnPlain() {
  greeting_.append(asio::buffers_begin(stlsLines_.data()), asio::buffers_end(stlsLines_.data()));
  stlsLines_.consume(stlsLines_.size());
  stream_ = makePlainStream(server_);
  connected();
}

void ProxySession::askForStls() {
  static const std::string kStls = "STLS\r\n";
  asio::async_write(server_, asio::buffer(kStls), guard(kServerTag, kServerRead, [this](std::error_code error, std::size_t) {
                      if (closed_) return;
                      if (error) return refuse("STLS could not be sent");
                      asio::async_read_until(server_, stlsLines_, "\r\n",
                                             guard(kServerTag, kServerRead, [this](std::error_code failed, std::size_t n) {
                                               if (closed_) return;
                                               const std::string reply(asio::buffers_begin(stlsLines_.data()),
                                                                       asio::buffers_begin(stlsLines_.data()) +
                                                                           static_cast<std::ptrdiff_t>(failed ? 0 : n));
                                               if (failed || !reply.starts_with("+OK")) return refuse("the server refuses STLS");
                                               stlsLines_.consume(n);
                                               negotiateTls();
                                             }));
                    }));
}

void ProxySession::refuse(const std::string& reason, Report report) {
  if (closed_) return;
  connectTimer_.cancel();
  const auto text = account_.Server + ": " + reason;
  const auto routine = std::string(kServerTag) + "0 " + text + " " + kUpstreamOpen;
  report_.detail = reason;
  if (report == Report::Box) {
    proxy_->events.lamp(activity::Lamp::Server, activity::LampImage::Error);
    proxy_->events.error({0, text}, routine);
  } else {
    proxy_->events.logOnly({0, text}, routine);
  }
  toClient_.send("-ERR " + text + "\r\n", guard(kClientTag, kRelease, [this](std::error_code e) { wrote(e, kRelease); }));
  endWhenWritten();
}

void ProxySession::connected() {
  connectTimer_.cancel();
  negotiating_ = false;
  upstreamConnected_ = true;
  everConnected_ = true;
  // Replies and commands are written whole; Nagle's wait for an acknowledgement would
  // only delay the last reply of a pipelined batch.
  std::error_code ignored;
  client_.set_option(tcp::no_delay(true), ignored);
  server_.set_option(tcp::no_delay(true), ignored);
  if (!greeting_.empty()) apply(session_.serverData(std::exchange(greeting_, {})));
  if (firstWords_ == FirstWords::Pop3 && !early_.empty()) apply(session_.clientData(std::exchange(early_, {})));
  readClient();
  readServer();
}

// Each side is read only while what it sent has mostly reached the other side: a fast
// sender never makes the filter hold more than kUnsentBound for a slow receiver. A client
// that never reads cannot grow the proxy's own answers or the queue of its commands
// either. Before the upstream side is ready, the client's first bytes are kept (a POP3
// client sends none before the greeting).
bool ProxySession::mayReadClient() const {
  if (!upstreamConnected_ || firstWords_ == FirstWords::Unknown) return early_.size() < kUnsentBound;
  return toServer_.unsent() + session_.heldClientBytes() < kUnsentBound && toClient_.unsent() < kUnsentBound &&
         session_.queuedCommands() < kQueuedCommandBound;
}

void ProxySession::readClient() {
  if (closed_ || readingClient_ || !mayReadClient()) return;
  readingClient_ = true;
  client_.async_read_some(asio::buffer(clientBuffer_), guard(kClientTag, kToServer, [this](std::error_code error, std::size_t n) {
                            readingClient_ = false;
                            if (error) return failed(error, kClientTag, kClientRead);
                            proxy_->events.lamp(activity::Lamp::Client, activity::LampImage::Activity);
                            clientBytes(std::string_view(clientBuffer_.data(), n));
                            readClient();
                          }));
}

void ProxySession::clientBytes(std::string_view bytes) {
  if (firstWords_ == FirstWords::Unknown) {
    if (greeted_ && early_.empty()) {
      firstWords_ = FirstWords::Pop3;  // it waited for the greeting, as a mail client does
    } else {
      early_.append(bytes);
      return judgeFirstWords();
    }
  }
  if (!upstreamConnected_) {
    early_.append(bytes);
    return;
  }
  apply(session_.clientData(bytes));
}

// Bytes before the greeting: a web page's HTTP request is closed at once, before any
// upstream connection (or before anything reaches the server); anything else is a
// client in a hurry.
void ProxySession::judgeFirstWords() {
  switch (proxy::classifyFirstLine(early_)) {
    case proxy::FirstLine::NeedMore: return;
    case proxy::FirstLine::Http: return close();
    case proxy::FirstLine::Other: break;
  }
  firstWords_ = FirstWords::Pop3;
  if (!upstreamConnected_) return connectUpstream();
  apply(session_.clientData(std::exchange(early_, {})));
}

void ProxySession::readServer() {
  if (closed_ || !upstreamConnected_ || serverGone_ || readingServer_ || toClient_.unsent() >= kUnsentBound ||
      session_.waitingBytes() >= kUnsentBound) {
    return;
  }
  readingServer_ = true;
  stream_->asyncReadSome(asio::buffer(serverBuffer_), guard(kServerTag, kToClient, [this](std::error_code error, std::size_t n) {
                           readingServer_ = false;
                           if (error) return failed(error, kServerTag, kServerRead);
                           proxy_->events.lamp(activity::Lamp::Server, activity::LampImage::Activity);
                           apply(session_.serverData(std::string_view(serverBuffer_.data(), n)));
                           resumeReads();  // replies that came may let the client be read again
                         }));
}

void ProxySession::resumeReads() {
  readClient();
  readServer();
}

void ProxySession::apply(proxy::SessionOutput out) {
  greeted_ = greeted_ || !out.toClient.empty() || !out.toClientParts.empty();
  toServer_.send(std::move(out.toServer), guard(kClientTag, kToServer, [this](std::error_code e) { wrote(e, kToServer); }));
  toClient_.send(std::move(out.toClient), std::move(out.toClientParts),
                 guard(kClientTag, kRelease, [this](std::error_code e) { wrote(e, kRelease); }));
  if (out.passedUnjudged) {
    proxy_->events.logOnly({0, "Message larger than " + std::to_string(proxy_->limits.maxHeldBytes >> 20) +
                                   " MB (or than " + std::to_string(proxy_->limits.failedFileBytes >> 20) +
                                   " MB when its temporary file failed) passed on without analysis"},
                           "WSKP_DataArrival account " + std::to_string(accountNumber_));
  }
  if (out.serverBroken) {
    proxy_->events.lamp(activity::Lamp::Server, activity::LampImage::Error);
    proxy_->events.error({0, "The server sent a line of more than 64 KB"}, std::string(kServerTag) + kServerRead);
  }
  if (out.analyse) analyse();
  if (out.endSession) endWhenWritten();
  // A verdict given at once is applied here, by the outermost apply: one message after
  // another, however many held replies each release lets through.
  if (applying_) return;
  applying_ = true;
  struct Done {
    bool& applying;
    ~Done() { applying = false; }
  } done{applying_};
  while (decidedAtOnce_) {
    const auto verdict = *std::exchange(decidedAtOnce_, std::nullopt);
    guarded(kServerTag, kRelease, [&] { released(verdict); });  // the log names the release, as for any verdict
  }
}

// Most messages need no lookup (no relay address, or a safe sender): their verdict comes
// back at once, without a trip through the engine's queue.
void ProxySession::analyse() {
  decidedAtOnce_ = proxy_->analysis.decideOrStart(
      session_.heldMessage(), proxy_->safeAddresses,
      guard(kServerTag, kRelease, [this](const analysis::Verdict& verdict) { released(verdict); }),
      session_.contentMatches());
}

void ProxySession::released(const analysis::Verdict& verdict) {
  if (closed_) return;
  proxy_->events.verdict(accountNumber_, verdict);
  ++report_.judged;
  if (verdict.spam) {
    ++report_.tagged;
    proxy_->events.tagged(accountNumber_, proxy::taggedMessage(*session_.heldMessage(), verdict.Motivo));
  }
  // Releasing hands the held bytes to the client's queue, so what the history keeps is
  // taken first: what the analysis read, shared rather than copied (a copy of every
  // message released at once would be memory outside the held messages' budget while
  // their writes last). It goes to the recorder once the client's writes are done, and
  // everything else it needs is worked out on the recorder's thread.
  if (proxy_->events.judged) {
    auto held = session_.heldMessage();
    if (held->size() > kRecordedBytes) held = std::make_shared<const std::string>(held->substr(0, kRecordedBytes));
    judgedWaiting_ = history::JudgedMessage{accountNumber_, verdict, std::move(held), session_.heldBytes()};
  }
  apply(session_.verdict(verdict));
  handOverJudged();
  if (serverGone_ && !session_.analysing()) endWhenWritten();
  resumeReads();
}

void ProxySession::handOverJudged() {
  if (!judgedWaiting_ || !toClient_.idle()) return;
  auto judged = std::move(*judgedWaiting_);
  judgedWaiting_.reset();
  proxy_->events.judged(std::move(judged));
}

void ProxySession::wrote(const std::error_code& error, const char* step) {
  if (error) return failed(error, kClientTag, step);
  handOverJudged();
  if (ending_ && toClient_.idle()) return close();
  resumeReads();
}

// Both sides close once everything queued for the client has been written.
void ProxySession::endWhenWritten() {
  ending_ = true;
  if (toClient_.idle()) close();
}

void ProxySession::failed(const std::error_code& error, const char* tag, const char* step) {
  if (closed_) return;
  const bool serverSide = std::string_view(tag) == kServerTag;
  // Once QUIT is answered the server may end as it likes: over TLS many leave without
  // close_notify, which is no error then.
  const bool afterQuit = serverSide && session_.ended();
  if (serverSide && !afterQuit && report_.detail.empty()) {
    report_.detail = isDisconnect(error) ? "the server closed the connection" : text::systemErrorText(error);
  }
  if (!isDisconnect(error) && !afterQuit) {
    proxy_->events.lamp(serverSide ? activity::Lamp::Server : activity::Lamp::Client, activity::LampImage::Error);
    const auto description = text::systemErrorText(error);
    auto routine = std::string(tag) + std::to_string(error.value()) + " " + description + " " + step;
    if (serverSide) routine += " " + std::string(activity::socketStateName(upstreamState()));
    proxy_->events.error({error.value(), description}, routine);
  }
  if (!serverSide) return close();
  // The server has gone: what it sent still reaches the client, and a message under
  // analysis is released first.
  serverGone_ = true;
  if (!session_.analysing()) endWhenWritten();
}

void ProxySession::fault(const char* tag, const char* step, std::exception_ptr exception) {
  if (closed_) return;
  const auto error = settings::errorInfoOf(exception);
  proxy_->events.lamp(activity::Lamp::Server, activity::LampImage::Error);
  proxy_->events.error(error, tag + std::to_string(error.number) + " " + error.description + " " + step);
  close();
}

void ProxySession::close() {
  if (closed_) return;
  upstreamConnected_ = false;
  closed_ = true;
  std::error_code ignored;
  connectTimer_.cancel();
  firstWordsTimer_.cancel();
  resolver_.cancel();
  if (stream_) stream_->close();
  server_.close(ignored);
  client_.close(ignored);
  // Held messages spend a budget all sessions share: theirs goes back now, not when the
  // last handler of this session has run.
  session_.discardHeld();
  toClient_.dropWaiting();
  proxy_->events.lamp(activity::Lamp::Client, activity::LampImage::Idle);
  proxy_->events.lamp(activity::Lamp::Server, activity::LampImage::Idle);
  if (connecting_) {  // a session that asked for the server: a fetch, whatever came of it
    if (!everConnected_) {
      report_.result = proxy::FetchResult::NotConnected;
    } else if (!report_.detail.empty()) {
      report_.result = proxy::FetchResult::Interrupted;
    }
    proxy_->events.fetchEnded(accountNumber_, report_);
  }
  proxy_->sessionEnded();
}

void ProxySession::notReached(const std::error_code& error) {
  report_.detail = text::systemErrorText(error);
  close();
}

}  // namespace vorna::net
