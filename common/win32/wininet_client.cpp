/*
 * Fetches one URL at a time with WinINet's blocking calls. It reports connection steps, the
 * response status and length, and each piece of the body to a FetchEvents object, and returns a
 * FetchResult of kind Complete, CutShort, Declined, Aborted or Transport. get splits the URL,
 * opens the session once and keeps it, then makes a connection and a request whose status
 * callbacks get a Transfer as their context. Handles holds the state that get and abort share: its
 * mutex guards the request and connection handles, the aborted flag and the events pointer, so a
 * close from either thread happens once.
 */
#include "http/wininet_client.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <vector>

#include "common/win32/wide_text.h"

namespace vorna::http {
namespace {

// The transfer under way, the context of its handles' status callbacks.
struct Transfer {
  // Null outside a transfer; closeTransfer clears it only after closing the handles, so the
  // closing states those closes report still reach the events.
  FetchEvents* events = nullptr;
  DWORD thread = 0;  // the caller of get: the only thread the events are told on
};

// Only these connection steps become client states; any other status code yields nothing and is
// not reported.
std::optional<ClientState> stateOf(DWORD status) {
  switch (status) {
    case INTERNET_STATUS_RESOLVING_NAME: return ClientState::Resolving;
    case INTERNET_STATUS_NAME_RESOLVED: return ClientState::Resolved;
    case INTERNET_STATUS_CONNECTING_TO_SERVER: return ClientState::Connecting;
    case INTERNET_STATUS_CONNECTED_TO_SERVER: return ClientState::Connected;
    case INTERNET_STATUS_SENDING_REQUEST: return ClientState::Requesting;
    case INTERNET_STATUS_REQUEST_SENT: return ClientState::RequestSent;
    case INTERNET_STATUS_RECEIVING_RESPONSE: return ClientState::Receiving;
    case INTERNET_STATUS_RESPONSE_RECEIVED: return ClientState::ResponseReceived;
    case INTERNET_STATUS_CLOSING_CONNECTION: return ClientState::Closing;
    case INTERNET_STATUS_CONNECTION_CLOSED: return ClientState::Closed;
    default: return std::nullopt;
  }
}

// Synchronous handles call back on the thread that made the call, inside it.
void CALLBACK statusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  auto* transfer = reinterpret_cast<Transfer*>(context);
  // An abort closes the handles from another thread, which hears of it here: not the events.
  if (transfer == nullptr || transfer->events == nullptr || GetCurrentThreadId() != transfer->thread) return;
  // Called during the blocking WinINet call on get's thread, so the events are told in order with
  // the rest of get.
  if (const auto state = stateOf(status)) transfer->events->state(*state);
}

std::string errorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                      FORMAT_MESSAGE_IGNORE_INSERTS;
  // The module handle lets WinINet's own error codes find their text, and
  // FORMAT_MESSAGE_FROM_SYSTEM covers the rest; when neither has one, length is 0.
  const DWORD length = FormatMessageW(flags, GetModuleHandleW(L"wininet.dll"), code, 0,
                                      reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  // length counts only the characters written, so the text holds no terminator; a null buffer
  // gives an empty string.
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  // A code with no message still gives a line, e.g. "WinINet error 12345".
  if (text.empty()) return "WinINet error " + std::to_string(code);
  return win32::narrow(text);
}

// Takes the slot by reference and nulls it, so a second close of the same slot does nothing.
void closeHandle(HINTERNET& handle) {
  if (handle != nullptr) InternetCloseHandle(handle);
  handle = nullptr;
}

// 256 wide characters hold the value; a longer value or a missing header makes the query fail and
// gives an empty string.
std::wstring queryText(HINTERNET request, DWORD what) {
  std::vector<wchar_t> buffer(256);
  DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (!HttpQueryInfoW(request, what, buffer.data(), &size, nullptr)) return {};
  // On success size is in bytes and excludes the terminator, hence the division.
  return std::wstring(buffer.data(), size / sizeof(wchar_t));
}

std::optional<std::uint64_t> contentLength(HINTERNET request) {
  const auto text = win32::narrow(queryText(request, HTTP_QUERY_CONTENT_LENGTH));
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only a value made wholly of decimal digits counts: "1024" gives 1024, while a missing header,
  // "12ab" or a value past the 64-bit range gives none.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Copies into DWORDs because InternetSetOptionW takes a pointer; the receive limit serves for
// sending too.
void setLimits(HINTERNET handle, const TimeLimits& limits) {
  DWORD connect = limits.connectMs;
  DWORD receive = limits.receiveMs;
  InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
}

}  // namespace

// The transfer's handles are closed by the worker that made them or, through abort, by
// another thread; the mutex makes each close happen once.
struct WinInetClient::Handles {
  // Opened by the first get and kept across transfers; only the destructor closes it.
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  Transfer transfer;
  std::mutex mutex;
  // Set by abort and cleared by get before each connection; read after blocking calls to tell an
  // abort from a failure.
  bool aborted = false;

  // Closes the request before its connection; called at the start and end of each get and by
  // cancel, and repeatable because the slots are nulled.
  void closeTransfer() {
    std::lock_guard lock(mutex);
    closeHandle(request);
    closeHandle(connection);
    transfer.events = nullptr;
  }
  // Keeps a handle made by the worker, unless an abort came first.
  bool keep(HINTERNET& slot, HINTERNET handle) {
    std::lock_guard lock(mutex);
    // A handle made while abort ran would escape its close, so it is closed here and the worker is
    // told to stop.
    if (aborted) {
      if (handle != nullptr) InternetCloseHandle(handle);
      return false;
    }
    slot = handle;
    return handle != nullptr;
  }
  bool wasAborted() {
    std::lock_guard lock(mutex);
    return aborted;
  }
};

WinInetClient::WinInetClient(TimeLimits limits) : limits_(limits), handles_(std::make_unique<Handles>()) {}

// Closes the transfer's handles before the session they were made from.
WinInetClient::~WinInetClient() {
  cancel();
  closeHandle(handles_->session);
}

void WinInetClient::cancel() { handles_->closeTransfer(); }

void WinInetClient::abort() {
  auto& h = *handles_;
  std::lock_guard lock(h.mutex);
  // events is set only between get's setup and its final closeTransfer, so an abort at any other
  // time changes nothing.
  if (h.transfer.events == nullptr) return;  // no transfer in progress
  h.aborted = true;
  // A call blocked on the request fails (or its next call does, where the system does not
  // wake a blocked one); the worker finds the handles gone.
  closeHandle(h.request);
  closeHandle(h.connection);
}

FetchResult WinInetClient::get(const std::string& url, FetchEvents& events) {
  FetchResult result;
  auto& h = *handles_;
  // Closes whatever an earlier transfer left open before this one starts.
  h.closeTransfer();
  // Every failure ends here. An abort seen now turns any code into Aborted, with no Error state;
  // otherwise the code, its message and an Error state are reported. Either way the handles are
  // closed.
  const auto fail = [&](DWORD code) {
    if (h.wasAborted()) {
      result.kind = FetchResult::Kind::Aborted;
    } else {
      result.kind = FetchResult::Kind::Transport;
      result.error = static_cast<long>(code);
      result.errorText = errorText(code);
      events.state(ClientState::Error);
    }
    h.closeTransfer();
    return result;
  };

  const auto wideUrl = win32::widen(url);
  // Fixed buffers, sized in characters below; a part that does not fit makes the split fail,
  // reported as a transport error.
  wchar_t host[256] = {};
  wchar_t path[2048] = {};
  wchar_t extra[2048] = {};
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = 2048;
  if (!InternetCrackUrlW(wideUrl.c_str(), 0, 0, &parts)) return fail(GetLastError());
  // Any scheme other than http and https is refused before a handle is opened.
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
    return fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);

  if (h.session == nullptr) {
    // Uses the system's proxy settings; handles made from this session report through its
    // callback, with the context given at their creation.
    h.session = InternetOpenW(L"Narvel", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (h.session == nullptr) return fail(GetLastError());
    InternetSetStatusCallbackW(h.session, statusCallback);
  }
  {
    // Under the mutex, so abort sees a transfer in progress only once events, thread and a cleared
    // flag are all in place.
    std::lock_guard lock(h.mutex);
    h.aborted = false;
    h.transfer.events = &events;
    h.transfer.thread = GetCurrentThreadId();
  }
  // The connection and the request share this context, so both report through the same Transfer.
  const auto context = reinterpret_cast<DWORD_PTR>(&h.transfer);
  HINTERNET connection =
      InternetConnectW(h.session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, context);
  // If abort ran after InternetConnectW returned, keep closes the new handle and fail reports
  // Aborted.
  if (!h.keep(h.connection, connection)) return fail(GetLastError());
  setLimits(connection, limits_);
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  // The request object is the path with the query after it: "/a/b" and "?x=1" give "/a/b?x=1".
  const std::wstring object = std::wstring(path) + extra;
  HINTERNET request = HttpOpenRequestW(connection, L"GET", object.c_str(), nullptr, nullptr, nullptr, flags, context);
  if (!h.keep(h.request, request)) return fail(GetLastError());
  setLimits(request, limits_);
  if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0)) return fail(GetLastError());
  // Catches an abort that closed the handles after the send returned, before the handle is
  // queried.
  if (h.wasAborted()) return fail(ERROR_INTERNET_OPERATION_CANCELLED);

  DWORD status = 0;
  DWORD size = sizeof status;
  // The result is not checked; status stays 0 when the query fails.
  HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
  result.status = static_cast<int>(status);
  result.reason = win32::narrow(queryText(request, HTTP_QUERY_STATUS_TEXT));
  result.length = contentLength(request);
  // The events see status and length before any body; false declines the body and closes the
  // transfer without an Error state.
  if (!events.response(result.status, result.length)) {
    result.kind = FetchResult::Kind::Declined;
    h.closeTransfer();
    return result;
  }

  // What has arrived, as soon as it has: a read never waits to fill its buffer, so the
  // caller hears of every piece and an abort is noticed between pieces.
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD available = 0;
    if (!InternetQueryDataAvailable(request, &available, 0, 0)) {
      const DWORD code = GetLastError();
      // With a declared length not yet reached, a failure that is no abort ends the loop as
      // CutShort, not Transport, e.g. 1000 declared and 600 received.
      if (!h.wasAborted() && result.length && result.received < *result.length) break;  // cut short, below
      return fail(code);
    }
    if (h.wasAborted()) return fail(ERROR_INTERNET_OPERATION_CANCELLED);
    // Success with nothing available marks the end of the body.
    if (available == 0) break;  // the end of the body
    DWORD read = 0;
    // At most 64 KiB and never more than is available, so the read returns without waiting.
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(available, buffer.size()));
    if (!InternetReadFile(request, buffer.data(), wanted, &read)) {
      const DWORD code = GetLastError();
      if (!h.wasAborted() && result.length && result.received < *result.length) break;
      return fail(code);
    }
    if (read == 0) break;
    if (!events.body(std::string_view(buffer.data(), read))) {
      result.kind = FetchResult::Kind::Declined;
      h.closeTransfer();
      return result;
    }
    result.received += read;
  }
  // Only a declared length can make a transfer CutShort; without one, any clean end counts as
  // Complete.
  if (result.length && result.received < *result.length) {
    result.kind = FetchResult::Kind::CutShort;
    events.state(ClientState::Error);
  } else {
    result.kind = FetchResult::Kind::Complete;
    events.state(ClientState::ResponseCompleted);
  }
  h.closeTransfer();  // closing and closed come now, while the events still listen
  return result;
}

}  // namespace vorna::http
