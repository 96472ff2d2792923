// startTls through SChannel (SSPI). The handshake rounds and the TLS records travel over
// the asio socket; SChannel only turns bytes into bytes. The certificate is checked by
// schannel_trust, never by SChannel (Wine does no check of its own).
#define SECURITY_WIN32
#include <asio.hpp>
#include <windows.h>
#include <schannel.h>
#include <security.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "net/schannel_trust.h"
#include "net/upstream_stream.h"
#include "text/system_error_text.h"
#include "common/win32/wide_text.h"

namespace vorna::net {
namespace {

constexpr ULONG kRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                           ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                           ISC_REQ_MANUAL_CRED_VALIDATION;

constexpr char kAlertRecord = 21;  // the content type of a TLS record that holds an alert

// The one error of this layer that has no system code: the server's TCP connection ended
// without close_notify, so the data may have been cut short.
class TruncatedCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "tls"; }
  std::string message(int) const override { return "the connection ended without TLS close_notify"; }
};
std::error_code truncated() {
  static const TruncatedCategory category;
  return {1, category};
}

std::error_code securityError(SECURITY_STATUS status) {
  return {static_cast<int>(status), std::system_category()};
}

std::string statusText(SECURITY_STATUS status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  return std::string(code) + " " + text::systemErrorText(securityError(status));
}

// Everything one TLS connection owns. Pending operations hold it, so it outlives a stream
// closed and destroyed while they are in flight.
struct Schannel {
  explicit Schannel(asio::ip::tcp::socket& s) : socket(s) {}
  Schannel(const Schannel&) = delete;
  Schannel& operator=(const Schannel&) = delete;
  ~Schannel() {
    if (haveContext) DeleteSecurityContext(&context);
    if (haveCredentials) FreeCredentialsHandle(&credentials);
  }
  asio::ip::tcp::socket& socket;
  std::string serverName;
  std::wstring target;
  CaFileStore extraRoots;
  CredHandle credentials{};
  bool haveCredentials = false;
  CtxtHandle context{};
  bool haveContext = false;
  SecPkgContext_StreamSizes sizes{};
  std::vector<char> incoming;  // received ciphertext not used yet
  std::string plain;           // decrypted bytes not delivered yet
  std::array<char, 16384> readBuffer{};
  bool peerClosed = false;     // the server's close_notify came
  bool writing = false;
};

// Keeps in incoming only the bytes SChannel left unused (SECBUFFER_EXTRA), which begin
// the next message.
void keepExtra(Schannel& tls, const SecBuffer& extra) {
  if (extra.BufferType != SECBUFFER_EXTRA || extra.cbBuffer == 0) {
    tls.incoming.clear();
    return;
  }
  const std::size_t keep = extra.cbBuffer;
  std::memmove(tls.incoming.data(), tls.incoming.data() + tls.incoming.size() - keep, keep);
  tls.incoming.resize(keep);
}

// A token SChannel allocated, copied out and freed.
std::string takeToken(SecBuffer& buffer) {
  std::string token;
  if (buffer.pvBuffer) {
    token.assign(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
    FreeContextBuffer(buffer.pvBuffer);
  }
  return token;
}

enum class Decrypted { Record, NeedMore, Failed };

// Decrypts the first whole record of incoming, if there is one, into plain.
Decrypted decryptRecord(Schannel& tls, std::error_code& error) {
  if (tls.incoming.empty()) return Decrypted::NeedMore;
  SecBuffer buffers[4] = {{static_cast<ULONG>(tls.incoming.size()), SECBUFFER_DATA, tls.incoming.data()},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr}};
  SecBufferDesc description{SECBUFFER_VERSION, 4, buffers};
  const bool alert = tls.incoming[0] == kAlertRecord;
  const SECURITY_STATUS status = DecryptMessage(&tls.context, &description, 0, nullptr);
  if (status == SEC_E_INCOMPLETE_MESSAGE) return Decrypted::NeedMore;
  if (status != SEC_E_OK && status != SEC_I_CONTEXT_EXPIRED && status != SEC_I_RENEGOTIATE) {
    error = securityError(status);
    return Decrypted::Failed;
  }
  // The data and the extra bytes both lie inside incoming: the data is copied out first.
  SecBuffer extra{0, SECBUFFER_EMPTY, nullptr};
  for (const auto& buffer : buffers) {
    if (buffer.BufferType == SECBUFFER_DATA) tls.plain.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
    if (buffer.BufferType == SECBUFFER_EXTRA) extra = buffer;
  }
  const bool nothing = std::none_of(std::begin(buffers), std::end(buffers), [](const SecBuffer& buffer) {
    return buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer > 0;
  });
  keepExtra(tls, extra);
  // Windows says SEC_I_CONTEXT_EXPIRED for close_notify; Wine says SEC_E_OK and gives no
  // data. After the handshake a TLS 1.2 server sends no other alert that is not fatal.
  if (status == SEC_I_CONTEXT_EXPIRED || (alert && nothing)) tls.peerClosed = true;
  if (status == SEC_I_RENEGOTIATE) {
    error = asio::error::operation_not_supported;  // a renegotiating server is not followed
    return Decrypted::Failed;
  }
  return Decrypted::Record;
}

using Handler = UpstreamStream::Handler;

void complete(Schannel& tls, Handler handler, std::error_code error, std::size_t size) {
  asio::post(tls.socket.get_executor(), [handler = std::move(handler), error, size] { handler(error, size); });
}

// Delivers decrypted bytes as soon as one whole record is there, reading the socket only
// when incoming holds none.
void readSome(std::shared_ptr<Schannel> tls, asio::mutable_buffer buffer, Handler handler) {
  std::error_code error;
  while (tls->plain.empty() && !tls->peerClosed) {
    const Decrypted result = decryptRecord(*tls, error);
    if (result == Decrypted::Failed) return complete(*tls, std::move(handler), error, 0);
    if (result == Decrypted::NeedMore) {
      auto& socket = tls->socket;
      const auto into = asio::buffer(tls->readBuffer);  // before tls moves into the handler
      socket.async_read_some(into, [tls = std::move(tls), buffer, handler = std::move(handler)](
                                       std::error_code readError, std::size_t size) mutable {
        if (readError) return handler(readError == asio::error::eof ? truncated() : readError, 0);
        tls->incoming.insert(tls->incoming.end(), tls->readBuffer.data(), tls->readBuffer.data() + size);
        readSome(std::move(tls), buffer, std::move(handler));
      });
      return;
    }
  }
  if (tls->plain.empty()) return complete(*tls, std::move(handler), asio::error::eof, 0);
  const std::size_t size = std::min(buffer.size(), tls->plain.size());
  std::memcpy(buffer.data(), tls->plain.data(), size);
  tls->plain.erase(0, size);
  complete(*tls, std::move(handler), {}, size);
}

// Appends the records that carry data to out.
SECURITY_STATUS encrypt(Schannel& tls, const char* data, std::size_t size, std::vector<char>& out) {
  const auto& sizes = tls.sizes;
  while (size > 0) {
    const std::size_t chunk = std::min<std::size_t>(size, sizes.cbMaximumMessage);
    const std::size_t at = out.size();
    out.resize(at + sizes.cbHeader + chunk + sizes.cbTrailer);
    char* record = out.data() + at;
    std::memcpy(record + sizes.cbHeader, data, chunk);
    SecBuffer buffers[4] = {{sizes.cbHeader, SECBUFFER_STREAM_HEADER, record},
                            {static_cast<ULONG>(chunk), SECBUFFER_DATA, record + sizes.cbHeader},
                            {sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record + sizes.cbHeader + chunk},
                            {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc description{SECBUFFER_VERSION, 4, buffers};
    const SECURITY_STATUS status = EncryptMessage(&tls.context, 0, &description, 0);
    if (status != SEC_E_OK) return status;
    out.resize(at + buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
    data += chunk;
    size -= chunk;
  }
  return SEC_E_OK;
}

// close_notify, written only if the socket takes it at once.
void sendCloseNotify(Schannel& tls) {
  DWORD type = SCHANNEL_SHUTDOWN;
  SecBuffer control{sizeof type, SECBUFFER_TOKEN, &type};
  SecBufferDesc controlDescription{SECBUFFER_VERSION, 1, &control};
  if (ApplyControlToken(&tls.context, &controlDescription) != SEC_E_OK) return;
  SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
  SecBufferDesc outDescription{SECBUFFER_VERSION, 1, &out};
  ULONG attributes = 0;
  InitializeSecurityContextW(&tls.credentials, &tls.context, tls.target.data(), kRequest, 0, 0, nullptr, 0,
                             &tls.context, &outDescription, &attributes, nullptr);
  const std::string token = takeToken(out);
  std::error_code ignored;
  tls.socket.non_blocking(true, ignored);
  if (!token.empty()) asio::write(tls.socket, asio::buffer(token), ignored);
}

class SchannelStream final : public UpstreamStream {
 public:
  explicit SchannelStream(std::shared_ptr<Schannel> tls) : tls_(std::move(tls)) {}

  void asyncReadSome(asio::mutable_buffer buffer, Handler handler) override {
    if (buffer.size() == 0) return complete(*tls_, std::move(handler), {}, 0);
    readSome(tls_, buffer, std::move(handler));
  }

  void asyncWrite(asio::const_buffer buffer, Handler handler) override {
    auto records = std::make_shared<std::vector<char>>();
    const SECURITY_STATUS status = encrypt(*tls_, static_cast<const char*>(buffer.data()), buffer.size(), *records);
    if (status != SEC_E_OK) return complete(*tls_, std::move(handler), securityError(status), 0);
    tls_->writing = true;
    asio::async_write(tls_->socket, asio::buffer(*records),
                      [tls = tls_, records, size = buffer.size(), handler = std::move(handler)](std::error_code error,
                                                                                                std::size_t) {
                        tls->writing = false;
                        handler(error, error ? 0 : size);
                      });
  }

  // A record half written would be spoilt by close_notify after it: then none is sent.
  void close() override {
    if (tls_->socket.is_open() && !tls_->writing && !tls_->peerClosed) sendCloseNotify(*tls_);
    std::error_code ignored;
    tls_->socket.close(ignored);
  }

  bool encrypted() const override { return true; }

 private:
  std::shared_ptr<Schannel> tls_;
};

// Whether the bytes begin with a TLS record (types 20 to 23: ChangeCipherSpec, alert,
// handshake, data). Wine's SChannel reads a plain server's "+OK ..." as the head of a
// record thousands of bytes long and waits for the rest, which never comes.
bool startsWithRecord(const std::vector<char>& bytes) {
  if (bytes.empty()) return true;
  const auto type = static_cast<unsigned char>(bytes.front());
  return type >= 20 && type <= 23;
}

// The InitializeSecurityContextW rounds, each token written and each answer read over the
// socket, then the certificate check.
class Handshake : public std::enable_shared_from_this<Handshake> {
 public:
  Handshake(std::shared_ptr<Schannel> tls, TlsDone done) : tls_(std::move(tls)), done_(std::move(done)) {}

  void step() {
    SecBuffer in[2] = {{static_cast<ULONG>(tls_->incoming.size()), SECBUFFER_TOKEN, tls_->incoming.data()},
                       {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc inDescription{SECBUFFER_VERSION, 2, in};
    SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc outDescription{SECBUFFER_VERSION, 1, &out};
    ULONG attributes = 0;
    const bool first = !tls_->haveContext;
    const SECURITY_STATUS status = InitializeSecurityContextW(
        &tls_->credentials, first ? nullptr : &tls_->context, tls_->target.data(), kRequest, 0, 0,
        first ? nullptr : &inDescription, 0, &tls_->context, &outDescription, &attributes, nullptr);
    const std::string token = takeToken(out);
    if (status == SEC_E_INCOMPLETE_MESSAGE) return readMore();
    // A server that asks for a client certificate: Windows wants the same input again, and
    // then goes on without one (we have none). Wine never stops here.
    if (status == SEC_I_INCOMPLETE_CREDENTIALS && !withoutClientCertificate_) {
      withoutClientCertificate_ = true;
      return step();
    }
    if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) {
      return finish(TlsFailure{TlsFailureKind::Handshake, statusText(status)});
    }
    tls_->haveContext = true;
    if (first) {
      tls_->incoming.clear();
    } else {
      keepExtra(*tls_, in[1]);
    }
    send(token, status == SEC_E_OK);
  }

 private:
  void send(std::string token, bool last) {
    if (token.empty()) return next(last);
    auto bytes = std::make_shared<std::string>(std::move(token));
    asio::async_write(tls_->socket, asio::buffer(*bytes),
                      [self = shared_from_this(), bytes, last](std::error_code error, std::size_t) {
                        if (error) return self->finish(TlsFailure{TlsFailureKind::Handshake, error.message()});
                        self->next(last);
                      });
  }

  void next(bool last) {
    if (last) return established();
    if (!tls_->incoming.empty()) return step();
    readMore();
  }

  void readMore() {
    tls_->socket.async_read_some(asio::buffer(tls_->readBuffer),
                                 [self = shared_from_this()](std::error_code error, std::size_t size) {
                                   if (error) {
                                     return self->finish(TlsFailure{TlsFailureKind::Handshake,
                                                                    "the server ended the negotiation: " + error.message()});
                                   }
                                   auto& incoming = self->tls_->incoming;
                                   incoming.insert(incoming.end(), self->tls_->readBuffer.data(),
                                                   self->tls_->readBuffer.data() + size);
                                   if (!startsWithRecord(incoming)) {
                                     return self->finish(TlsFailure{TlsFailureKind::Handshake,
                                                                    "the server does not answer in TLS"});
                                   }
                                   self->step();
                                 });
  }

  void established() {
    SECURITY_STATUS status = QueryContextAttributesW(&tls_->context, SECPKG_ATTR_STREAM_SIZES, &tls_->sizes);
    if (status != SEC_E_OK) return finish(TlsFailure{TlsFailureKind::Handshake, statusText(status)});
    PCCERT_CONTEXT server = nullptr;
    status = QueryContextAttributesW(&tls_->context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &server);
    if (status != SEC_E_OK || !server) {
      return finish(TlsFailure{TlsFailureKind::BadCertificate, "no server certificate: " + statusText(status)});
    }
    auto failure = checkServerCertificate(server, tls_->extraRoots, tls_->serverName);
    CertFreeCertificateContext(server);
    if (failure) return finish(std::move(*failure));
    done_(std::make_unique<SchannelStream>(tls_), std::nullopt);
  }

  void finish(TlsFailure failure) { done_(nullptr, std::move(failure)); }

  std::shared_ptr<Schannel> tls_;
  TlsDone done_;
  bool withoutClientCertificate_ = false;
};

std::optional<TlsFailure> acquireCredentials(Schannel& tls) {
  SCHANNEL_CRED settings{};
  settings.dwVersion = SCHANNEL_CRED_VERSION;
  settings.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;  // named, so that Windows 7 offers it at all
  settings.dwFlags = SCH_CRED_NO_DEFAULT_CREDS | SCH_CRED_MANUAL_CRED_VALIDATION;
  const SECURITY_STATUS status =
      AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr, &settings,
                                nullptr, nullptr, &tls.credentials, nullptr);
  if (status != SEC_E_OK) return TlsFailure{TlsFailureKind::Handshake, "no TLS credentials: " + statusText(status)};
  tls.haveCredentials = true;
  return std::nullopt;
}

}  // namespace

void startTls(asio::ip::tcp::socket& socket, const TlsSettings& settings, TlsDone done) {
  auto tls = std::make_shared<Schannel>(socket);
  tls->serverName = settings.serverName;
  tls->target = win32::widen(settings.serverName);
  std::optional<TlsFailure> failure;
  if (!settings.caFile.empty()) failure = tls->extraRoots.load(settings.caFile);
  if (!failure) failure = acquireCredentials(*tls);
  if (failure) {
    asio::post(socket.get_executor(), [done = std::move(done), failure = std::move(*failure)] { done(nullptr, failure); });
    return;
  }
  // The first round needs no answer: started on the executor, so done never runs inside startTls.
  auto handshake = std::make_shared<Handshake>(std::move(tls), std::move(done));
  asio::post(socket.get_executor(), [handshake] { handshake->step(); });
}

}  // namespace vorna::net
