/*
 * Runs frm_Narvel. Init fills the dialog's texts; Update builds RunSide once and runs it on
 * worker_, and the run's end closes the window. RunSide holds every service the run uses and turns
 * its list lines, errors and progress into window messages, which onMessage unpacks on the
 * window's thread. Lines and errors are sent, so the string pointer in lParam stays valid while
 * the window reads it; progress and the run's end are posted as plain numbers. Closing without a
 * run restarts the filter and reports any failure in Narvel.LOG and in a box.
 */
#include "win32/narvel_window.h"

#include <commctrl.h>

#include "clock/clock.h"
#include "core/error_report.h"
#include "core/operations_list.h"
#include "core/alarm_thread.h"
#include "core/filter_restart.h"
#include "core/update_run.h"
#include "http/wininet_client.h"
#include "common/win32/wide_text.h"
#include "win32/resource_ids.h"
#include "win32/system_adapters.h"

namespace vorna::narvel::win32 {
namespace {

using vorna::win32::widen;

// From the worker; sent: lParam is a const std::wstring* that lives until the reply.
constexpr UINT kLineMessage = WM_APP + 1;
// Sent like kLineMessage: lParam points at the error text, which is shown in a box before the
// worker goes on.
constexpr UINT kErrorMessage = WM_APP + 2;
// From the worker; posted.
constexpr UINT kProgressMessage = WM_APP + 3;  // wParam received, lParam length + 1 (0: none)
// Posted from the worker's thread once runOnce has returned; it carries no data.
constexpr UINT kRunEndedMessage = WM_APP + 4;

constexpr const wchar_t* kBoxTitle = L"Narvel";

void setText(HWND dialog, int control, const std::string& text) {
  SetDlgItemTextW(dialog, control, widen(text).c_str());
}

}  // namespace

// Everything the worker uses during a run; the window touches none of it meanwhile.
class NarvelWindow::RunSide final : public RunView, public ErrorBox {
 public:
  // The initialisers follow member order: clock_ and files_ are declared before list_ and
  // reporter_, which take them, and run_ is declared last, so every service it refers to exists
  // first.
  RunSide(NarvelWindow& owner, const NarvelSetup& setup)
      : owner_(owner),
        clock_(clock::makeSystemClock()),
        list_(*clock_, setup.texts, [this](const std::string& line) { send(kLineMessage, widen(line)); }),
        reporter_(files_, *clock_, *this, setup.folder + "\\Narvel.LOG"),
        run_(setup.table, setup.folder, list_,
             {files_, http_, dialUp_, launcher_, *this, reporter_, clock::realSteadyClock(), waiter_, *setup.crypto,
              alarm_},
             setup.downloadLimit) {}

  // Runs on worker_; when it returns, the worker posts kRunEndedMessage.
  void runOnce() { run_.Avvia_Aggiornamento(); }
  void cancel() { run_.cancel(); }

  void busy(bool) override {}  // the window shows the hourglass from start to end of the worker
  void progress(std::uint64_t received, const std::optional<std::uint64_t>& length) override {
    // The optional length travels as length + 1 so that 0 can mean "none", and onMessage takes the
    // 1 off. The message is posted, so the worker does not wait for the window to redraw.
    PostMessageW(owner_.window(), kProgressMessage, static_cast<WPARAM>(received),
                 static_cast<LPARAM>(length ? *length + 1 : 0));
  }
  void showError(const std::string& text) override { send(kErrorMessage, widen(text)); }

 private:
  void send(UINT message, const std::wstring& text) {
    // SendMessageW waits for the window procedure, so &text stays valid while the window reads it;
    // the worker is blocked until then.
    SendMessageW(owner_.window(), message, 0, reinterpret_cast<LPARAM>(&text));
  }

  NarvelWindow& owner_;
  std::unique_ptr<clock::Clock> clock_;
  Win32UpdateFiles files_;
  http::WinInetClient http_;
  RasDialUp dialUp_;
  ShellLauncher launcher_;
  SleepWaiter waiter_;
  ThreadAlarm alarm_;
  OperationsList list_;
  ErrorReporter reporter_;
  UpdateRun run_;
};

NarvelWindow::NarvelWindow(NarvelSetup setup) : setup_(std::move(setup)) {}

NarvelWindow::~NarvelWindow() {
  // The worker must end before run_ and the window it posts to are gone.
  if (worker_.joinable()) worker_.join();
  destroy();  // while the object is whole
  if (titleFont_ != nullptr) DeleteObject(titleFont_);
}

bool NarvelWindow::show() {
  createFrom(IDD_NARVEL, nullptr);
  // createFrom leaves the window closed when the dialog cannot be made.
  if (!isOpen()) return false;
  ShowWindow(window(), SW_SHOWNORMAL);
  SetForegroundWindow(window());
  return true;
}

void NarvelWindow::onInit() {
  load();
  setInitialFocus(IDC_AGGIORNA);
}

void NarvelWindow::onCommand(int id, int /*code*/) {
  if (id == IDC_AGGIORNA) startUpdate();
  if (id == IDC_CHIUDI) onClose();
  if (id == IDC_ANNULLA) cancelRun();
}

bool NarvelWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      if (!running_) return false;
      // While running_ is set, the whole window shows the wait cursor; DWLP_MSGRESULT TRUE tells
      // the dialog manager the cursor has been set.
      SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
      SetWindowLongPtrW(window(), DWLP_MSGRESULT, TRUE);
      return true;
    case kLineMessage:
      addLine(*reinterpret_cast<const std::wstring*>(lParam));
      return true;
    case kErrorMessage:
      showError(*reinterpret_cast<const std::wstring*>(lParam));
      return true;
    case kProgressMessage:
      // Undoes the + 1 from RunSide::progress: 0 means no length, and 1 means a length of zero.
      showProgress(wParam, lParam == 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(lParam) - 1));
      return true;
    case kRunEndedMessage:
      onRunEnded();
      return true;
    default:
      return false;
  }
}

void NarvelWindow::load() {
  const auto texts = windowTexts(setup_.texts, setup_.version);
  SetWindowTextW(window(), widen(texts.caption).c_str());
  setText(window(), IDC_TITOLO, texts.title);
  setText(window(), IDC_TESTO, texts.instructions);
  setText(window(), IDC_ACTIVITY, texts.activity);
  setText(window(), IDC_AGGIORNA, texts.upgrade);
  setText(window(), IDC_ANNULLA, texts.cancel);
  setText(window(), IDC_CHIUDI, texts.close);
  SendDlgItemMessageW(window(), IDC_PICTURE, STM_SETICON,
                      reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCEW(32516))), 0);  // IDI_INFORMATION
  LOGFONTW font{};
  // The bold title font is the dialog's font with only the weight changed; the destructor deletes
  // it.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window(), WM_GETFONT, 0, 0)), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  titleFont_ = CreateFontIndirectW(&font);
  SendDlgItemMessageW(window(), IDC_TITOLO, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_), FALSE);
  // The bar runs from 0 to 1000, so showProgress sets it in per mille.
  SendDlgItemMessageW(window(), IDC_PROGRESS, PBM_SETRANGE32, 0, 1000);
}

void NarvelWindow::setRunning(bool running) {
  running_ = running;
  EnableWindow(GetDlgItem(window(), IDC_AGGIORNA), !running);
  EnableWindow(GetDlgItem(window(), IDC_CHIUDI), !running);
  EnableWindow(GetDlgItem(window(), IDC_ANNULLA), running);
  // Focus moves to the list, away from the buttons that were just disabled.
  if (running) SetFocus(GetDlgItem(window(), IDC_LOP));
  POINT cursor{};
  GetCursorPos(&cursor);
  SetCursorPos(cursor.x, cursor.y);  // the pointer takes its new shape at once
}

void NarvelWindow::startUpdate() {
  if (running_) return;
  // A worker from an earlier run must be joined before worker_ is assigned, because assigning to a
  // joinable std::thread terminates the program.
  if (worker_.joinable()) worker_.join();
  setRunning(true);
  // RunSide is built on the first run and kept for any later one.
  if (!run_) run_ = std::make_unique<RunSide>(*this, setup_);
  worker_ = std::thread([this] {
    run_->runOnce();
    // Posted rather than sent, so the worker can end while the window thread is busy; onRunEnded
    // joins it.
    PostMessageW(window(), kRunEndedMessage, 0, 0);
  });
}

void NarvelWindow::cancelRun() {
  if (!running_) return;
  // Only Cancel is disabled here; running_ stays true until onRunEnded, so Update and Close stay
  // off.
  EnableWindow(GetDlgItem(window(), IDC_ANNULLA), FALSE);
  SetFocus(GetDlgItem(window(), IDC_LOP));
  run_->cancel();
}

void NarvelWindow::onClose() {
  if (running_) {
    // The run owns files half replaced: it must reach its end (Cancel ends it soon).
    MessageBoxW(window(), widen(setup_.texts(Text::RunInProgress)).c_str(), kBoxTitle, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Closed without a run: the filter, which ended to let the updater work, runs again.
  Win32UpdateFiles files;
  ShellLauncher launcher;
  // restartFilter returns a failure or nothing; only a failure is written to Narvel.LOG and shown.
  if (const auto failure = restartFilter(setup_.table, setup_.folder, files, launcher)) {
    // Shows errors in this window directly, because no RunSide may exist when closing without a
    // run.
    struct WindowBox final : ErrorBox {
      explicit WindowBox(NarvelWindow& window) : window_(window) {}
      void showError(const std::string& text) override { window_.showError(widen(text)); }
      NarvelWindow& window_;
    } box(*this);
    const auto clock = clock::makeSystemClock();
    ErrorReporter reporter(files, *clock, box, setup_.folder + "\\Narvel.LOG");
    reporter.report({failure->code, failure->text + " (" + filterProgram(setup_.table, setup_.folder) + ")"},
                    "cmd_chiudi");
    reporter.showCollected();
  }
  destroy();
}

// Every run ends the program: the run has started the filter (or the self-update script)
// and shown its errors.
void NarvelWindow::onRunEnded() {
  // The worker's last act was posting this message, so join waits only for the lambda to return.
  if (worker_.joinable()) worker_.join();
  setRunning(false);
  destroy();
}

void NarvelWindow::addLine(const std::wstring& line) {
  const HWND list = GetDlgItem(window(), IDC_LOP);
  const auto index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  // Selecting the new line scrolls the list to it.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // Long lines can be scrolled to.
  const HDC dc = GetDC(list);
  const auto old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  // The horizontal extent only grows, to the widest line so far plus an 8-pixel margin.
  if (size.cx + 8 > widestLine_) {
    widestLine_ = size.cx + 8;
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widestLine_), 0);
  }
}

void NarvelWindow::showProgress(std::uint64_t received, std::optional<std::uint64_t> length) {
  // Per mille of the known length: 300 of 1200 bytes gives 250. An unknown or zero length shows 0.
  const auto permille = length && *length > 0 ? static_cast<WPARAM>(received * 1000 / *length) : 0;
  SendDlgItemMessageW(window(), IDC_PROGRESS, PBM_SETPOS, permille, 0);
  setText(window(), IDC_PROGRESS_TEXT, progressText(setup_.texts, received, length));
}

void NarvelWindow::showError(const std::wstring& text) {
  MessageBoxW(window(), text.c_str(), kBoxTitle, MB_OK | MB_ICONERROR);
}

}  // namespace vorna::narvel::win32
