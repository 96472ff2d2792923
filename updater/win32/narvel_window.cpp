#include "narvel_window.h"

#include <commctrl.h>

#include "clock/clock.h"
#include "core/error_report.h"
#include "core/operations_list.h"
#include "core/update_run.h"
#include "http/wininet_client.h"
#include "resource_ids.h"
#include "system_adapters.h"
#include "win32/wide_text.h"

namespace vorna::narvel::win32 {
namespace {

using vorna::win32::widen;

// From the worker; sent: lParam is a const std::wstring* that lives until the reply.
constexpr UINT kLineMessage = WM_APP + 1;
constexpr UINT kErrorMessage = WM_APP + 2;
// From the worker; posted.
constexpr UINT kProgressMessage = WM_APP + 3;  // wParam received, lParam length + 1 (0: none)
constexpr UINT kRunEndedMessage = WM_APP + 4;  // wParam 1: the program ends

constexpr const wchar_t* kBoxTitle = L"Narvel";

void setText(HWND dialog, int control, const std::string& text) {
  SetDlgItemTextW(dialog, control, widen(text).c_str());
}

}  // namespace

// Everything the worker uses during a run; the window touches none of it meanwhile.
class NarvelWindow::RunSide final : public RunView, public ErrorBox {
 public:
  RunSide(NarvelWindow& owner, const NarvelSetup& setup)
      : owner_(owner),
        clock_(clock::makeSystemClock()),
        list_(*clock_, setup.language, [this](const std::string& line) { send(kLineMessage, widen(line)); }),
        reporter_(files_, *clock_, *this, setup.folder + "\\Narvel.LOG"),
        run_(setup.table, setup.folder, list_,
             {files_, http_, dialUp_, launcher_, *this, reporter_, clock::realSteadyClock(), waiter_}) {}

  RunEnd runOnce() { return run_.Avvia_Aggiornamento(); }

  void busy(bool) override {}  // the window shows the hourglass from start to end of the worker
  void progress(std::uint64_t received, const std::optional<std::uint64_t>& length) override {
    PostMessageW(owner_.window_, kProgressMessage, static_cast<WPARAM>(received),
                 static_cast<LPARAM>(length ? *length + 1 : 0));
  }
  void showError(const std::string& text) override { send(kErrorMessage, widen(text)); }

 private:
  void send(UINT message, const std::wstring& text) {
    SendMessageW(owner_.window_, message, 0, reinterpret_cast<LPARAM>(&text));
  }

  NarvelWindow& owner_;
  std::unique_ptr<clock::Clock> clock_;
  Win32UpdateFiles files_;
  http::WinInetClient http_;
  RasDialUp dialUp_;
  ShellLauncher launcher_;
  SleepWaiter waiter_;
  OperationsList list_;
  ErrorReporter reporter_;
  UpdateRun run_;
};

NarvelWindow::NarvelWindow(NarvelSetup setup) : setup_(std::move(setup)) {}

NarvelWindow::~NarvelWindow() {
  if (worker_.joinable()) worker_.join();
  if (window_ != nullptr) DestroyWindow(window_);
  if (titleFont_ != nullptr) DeleteObject(titleFont_);
}

bool NarvelWindow::show() {
  window_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_NARVEL), nullptr, procedure,
                               reinterpret_cast<LPARAM>(this));
  if (window_ == nullptr) return false;
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  return true;
}

INT_PTR CALLBACK NarvelWindow::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<NarvelWindow*>(lParam);
    self->window_ = dialog;
    self->load();
    SetFocus(GetDlgItem(dialog, IDC_AGGIORNA));
    return FALSE;  // the focus is set
  }
  auto* self = reinterpret_cast<NarvelWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
  return self != nullptr ? self->handle(message, wParam, lParam) : FALSE;
}

INT_PTR NarvelWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_AGGIORNA) startUpdate();
      if (LOWORD(wParam) == IDC_CHIUDI) requestClose();
      if (LOWORD(wParam) == IDCANCEL) onCloseRequest();  // Escape
      return TRUE;
    case WM_CLOSE:
      onCloseRequest();
      return TRUE;
    case WM_SETCURSOR:
      if (!running_) return FALSE;
      SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
      SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case kLineMessage:
      addLine(*reinterpret_cast<const std::wstring*>(lParam));
      return TRUE;
    case kErrorMessage:
      showError(*reinterpret_cast<const std::wstring*>(lParam));
      return TRUE;
    case kProgressMessage:
      showProgress(wParam, lParam == 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(lParam) - 1));
      return TRUE;
    case kRunEndedMessage:
      onRunEnded(wParam != 0);
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return TRUE;
    default:
      return FALSE;
  }
}

void NarvelWindow::load() {
  const auto texts = windowTexts(setup_.language, setup_.version);
  SetWindowTextW(window_, widen(texts.caption).c_str());
  setText(window_, IDC_TITOLO, texts.title);
  setText(window_, IDC_TESTO, texts.instructions);
  setText(window_, IDC_ACTIVITY, texts.activity);
  setText(window_, IDC_AGGIORNA, texts.upgrade);
  setText(window_, IDC_CHIUDI, texts.close);
  SendDlgItemMessageW(window_, IDC_PICTURE, STM_SETICON,
                      reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCEW(32516))), 0);  // IDI_INFORMATION
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0)), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  titleFont_ = CreateFontIndirectW(&font);
  SendDlgItemMessageW(window_, IDC_TITOLO, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_), FALSE);
  SendDlgItemMessageW(window_, IDC_PROGRESS, PBM_SETRANGE32, 0, 1000);
}

void NarvelWindow::setRunning(bool running) {
  running_ = running;
  EnableWindow(GetDlgItem(window_, IDC_AGGIORNA), !running);
  EnableWindow(GetDlgItem(window_, IDC_CHIUDI), !running);
  if (running) SetFocus(GetDlgItem(window_, IDC_LOP));
  POINT cursor{};
  GetCursorPos(&cursor);
  SetCursorPos(cursor.x, cursor.y);  // the pointer takes its new shape at once
}

void NarvelWindow::startUpdate() {
  if (running_) return;
  if (worker_.joinable()) worker_.join();
  setRunning(true);
  if (!run_) run_ = std::make_unique<RunSide>(*this, setup_);
  worker_ = std::thread([this] {
    const bool endProgram = run_->runOnce() == RunEnd::EndProgram;
    PostMessageW(window_, kRunEndedMessage, endProgram ? 1 : 0, 0);
  });
}

void NarvelWindow::requestClose() { onCloseRequest(); }

void NarvelWindow::onCloseRequest() {
  if (running_) {
    // The run owns files half replaced: it must reach its end.
    MessageBoxW(window_, widen(runInProgressText(setup_.language)).c_str(), kBoxTitle, MB_OK | MB_ICONINFORMATION);
    return;
  }
  DestroyWindow(window_);
}

void NarvelWindow::onRunEnded(bool endProgram) {
  if (worker_.joinable()) worker_.join();
  setRunning(false);
  if (endProgram) DestroyWindow(window_);
}

void NarvelWindow::addLine(const std::wstring& line) {
  const HWND list = GetDlgItem(window_, IDC_LOP);
  const auto index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // Long lines can be scrolled to.
  const HDC dc = GetDC(list);
  const auto old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  if (size.cx + 8 > widestLine_) {
    widestLine_ = size.cx + 8;
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widestLine_), 0);
  }
}

void NarvelWindow::showProgress(std::uint64_t received, std::optional<std::uint64_t> length) {
  const auto permille = length && *length > 0 ? static_cast<WPARAM>(received * 1000 / *length) : 0;
  SendDlgItemMessageW(window_, IDC_PROGRESS, PBM_SETPOS, permille, 0);
  setText(window_, IDC_PROGRESS_TEXT, progressText(setup_.language, received, length));
}

void NarvelWindow::showError(const std::wstring& text) {
  MessageBoxW(window_, text.c_str(), kBoxTitle, MB_OK | MB_ICONERROR);
}

}  // namespace vorna::narvel::win32
