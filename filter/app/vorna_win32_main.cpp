// VORNA.exe: start-up on the UI thread, then the hidden main window and its message
// loop, with the proxy on the engine thread.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "accounts/account_window.h"
#include "accounts/mail_accounts.h"
#include "app/serving.h"
#include "app/setup_modes.h"
#include "app/teaching.h"
#include "classifier/store_file.h"
#include "classifier/teaching_command.h"
#include "classifier/file_store_locker.h"
#include "clock/clock.h"
#include "history/recorder.h"
#include "safelist/safe_address_editor.h"
#include "settings/blocklist_zones.h"
#include "blocklists/zone_list_editor.h"
#include "startup/escaped_exception.h"
#include "startup/program_state.h"
#include "version/version_check.h"
#include "vorna_build_version.h"
#include "text/ascii.h"
#include "win32/account_window.h"
#include "win32/console_output.h"
#include "win32/file_change_watch.h"
#include "win32/host_info.h"
#include "win32/main_window.h"
#include "win32/message_box_dialogs.h"
#include "win32/posted_dialogs.h"
#include "win32/recent_messages_window.h"
#include "win32/registry.h"
#include "win32/safe_address_window.h"
#include "win32/zone_list_window.h"
#include "win32/single_instance.h"
#include "win32/updater.h"
#include "common/win32/wide_text.h"

using namespace vorna;

namespace {

int runMessageLoop(win32::MainWindow& window, std::initializer_list<win32::DialogWindow*> modeless) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.translate(message)) continue;
    if (std::any_of(modeless.begin(), modeless.end(), [&](auto* dialog) { return dialog->translate(message); })) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

// The version check runs on the engine while mail is served; its outcome comes back to
// this thread, which asks the user and hands over to the updater on Yes.
void checkVersion(const startup::ProgramState& state, net::Engine& engine, win32::MainWindow& window,
                  Dialogs& dialogs, const settings::ProgramFolder& folder) {
  // Without a server there is nothing to ask: no check, and no message at every start.
  if (!app::versionServerNamed(state.settings, VORNA_VERSION_SERVER)) return;
  const auto server = app::versionServer(state.settings, VORNA_VERSION_SERVER);
  auto act = [&state, &window, &dialogs, &folder](const version::CheckOutcome& outcome) {
    const version::UpdateOffer offer{dialogs, state.texts(), state.VersioneProgramma, state.VersioneDati,
                                     [&folder] { return win32::startUpdater(folder); }};
    if (version::offerUpdate(outcome, offer)) window.end();
  };
  // A server setting that is no address and port cannot be reached.
  if (!server) return act({version::Exchange::Unreachable, {}});
  engine.checkVersion(*server, app::versionRequest(state), std::move(act));
}

// Start-up, the windows and the engine, then the message loop until the program ends.
int run(fs::StdFileSystem& files, const clock::Clock& clock, const settings::ProgramFolder& folder,
        win32::MessageBoxDialogs& dialogs, settings::ErrorReporter& errors) {
  win32::UiDispatcher ui;
  const auto store = profile::makePlatformProfileStore(files);
  auto context = app::startupContext(*store, files, errors, folder);
  win32::Win32HostInfo host;
  win32::Win32Registry registry;
  NoDialogs nobody;
  // What the account configuration left undone goes to VORNA.LOG without a box.
  const accounts::LogLine logOnly = [&errors](const settings::ErrorInfo& line, const std::string& routine) {
    errors.appendLog(line, routine);
  };
  auto mailClient = [&](const startup::ProgramState& state, Dialogs& boxes) {
    return accounts::MailAccounts(registry, boxes, state.texts(), logOnly);
  };
  startup::StartupPorts ports{host, dialogs, win32::claimSingleInstance,
                              [&](startup::ProgramState& state) {
                                auto mail = mailClient(state, dialogs);
                                const auto result = accounts::configureMailClient(mail, state.accounts, *store, folder);
                                const auto refused =
                                    accounts::autoConfigRefusalText(result, *store, folder, state.texts());
                                if (refused) {
                                  dialogs.show({*refused, std::string(settings::kProductName), Buttons::Ok,
                                                BoxIcon::Exclamation});
                                }
                                return !refused;
                              },
                              VORNA_FALLBACK_DNS};
  auto state = startup::Main(context, ports);
  if (!state) return EXIT_FAILURE;

  // The engine reports errors from its own thread: the log line at once, the box posted.
  // Every judged message goes to the history once released; the recorder outlives the
  // engine that hands it messages, and tells the recent-messages window on this thread.
  classifier::FileStoreLocker historyLocker;
  history::History history(files, historyLocker, folder);
  std::function<void()> recordedOnUi = [] {};
  // One call on this thread for the entries of a batch: the window reads its rows once.
  std::atomic<bool> recordedPosted = false;
  history::Recorder recorder(history, clock, [&ui, &recordedOnUi, &recordedPosted](history::EntryId) {
    if (recordedPosted.exchange(true)) return;
    ui.post([&recordedOnUi, &recordedPosted] {
      recordedPosted = false;
      recordedOnUi();
    });
  });
  win32::PostedDialogs engineDialogs(ui, dialogs);
  settings::ErrorReporter engineErrors(files, clock, engineDialogs, folder);
  net::Engine engine(ui, engineDialogs, engineErrors);
  const auto texts = state->texts();
  // What the user taught judges what the fixed rules let through; a store that cannot be
  // read is said once (the box waits for the message loop) and the rules go on alone.
  const auto learned = app::loadLearned(files, *store, folder);
  if (learned.unreadable) {
    engineDialogs.show(startup::textBox(*state, language::Text::StoreDamaged, Buttons::Ok, BoxIcon::Exclamation));
  }

  recorder.setScorer(learned.filter);
  engine.setRecorder([&recorder](history::JudgedMessage message) { recorder.judged(std::move(message)); });
  // What is learned judges the next message, and scores the next one recorded.
  const auto useLearned = [&](std::shared_ptr<const classifier::LearnedFilter> filter) {
    engine.setLearnedJudge(filter);
    recorder.setScorer(std::move(filter));
  };
  classifier::FileStoreLocker storeLocker;
  // The safe-address window: the list it writes judges the next message.
  win32::SafeAddressWindow safeWindow(
      [&](Dialogs& boxes) {
        return std::make_unique<safelist::SafeAddressEditor>(safelist::SafeAddressContext{
            state->safeAddresses, files, folder, boxes, texts,
            [&] { engine.setSafeAddresses(state->safeAddresses.EmailSicure); },
            [](std::string_view utf8) { return win32::toAnsi(win32::widen(utf8)); }});
      },
      folder.path());
  // The recent messages: marking learns through the teacher; a sender added to the safe
  // addresses judges the next message and joins an open safe-address window's grid.
  win32::RecentMessagesWindow recentWindow(
      [&](Dialogs& boxes) {
        const auto learning = classifier::readLearningSettings(*store, folder);
        return std::make_unique<history::RecentMessages>(history::RecentMessagesContext{
            history, files, storeLocker, folder, learning, clock, boxes, texts, state->safeAddresses,
            [&useLearned, learning](std::shared_ptr<const classifier::Knowledge> knowledge) {
              useLearned(std::make_shared<const classifier::LearnedFilter>(std::move(knowledge), learning));
            },
            [&](const std::string& sender) {
              engine.setSafeAddresses(state->safeAddresses.EmailSicure);
              safeWindow.includeAddress(sender);
            }});
      },
      // On the window's learning thread: the file system, the profile store (the system's
      // profile calls), the clock and the store's lock are safe to use from there.
      [&](const std::string& path, classifier::Kind kind, const std::function<void(const std::string&)>& line) {
        return app::learnFromFolder(path, kind, files, *store, folder, clock, texts, storeLocker, line);
      },
      *store, folder);
  recordedOnUi = [&recentWindow] { recentWindow.recorded(); };

  // The account window: what it changes in the table is served at once, and the main
  // window's status follows it.
  win32::MainWindow* statusWindow = nullptr;
  std::optional<accounts::MailAccounts> windowMail;
  win32::AccountWindow accountWindow([&](Dialogs& boxes) {
    windowMail.emplace(registry, boxes, texts, logOnly);
    return std::make_unique<accounts::AccountWindowPresenter>(accounts::AccountWindowContext{
        state->settings, state->accounts, *store, folder, boxes, texts, &*windowMail, [&] {
          engine.updateAccounts(state->accounts);
          if (statusWindow == nullptr) return;
          statusWindow->status().setAccounts(state->accounts);
          statusWindow->showStatus();
        }});
  });
  // The blocklist window: each change is in VORNA.INI at once and asked from the next message.
  win32::ZoneListWindow blocklistWindow(
      [&](Dialogs& boxes) {
        return std::make_unique<blocklists::ZoneListEditor>(blocklists::ZoneListContext{
            *store, folder, boxes, texts,
            [&engine](const std::vector<std::string>& zones) { engine.setBlocklistZones(zones); }});
      },
      [&engine](auto done) { engine.requestBlocklistHealth(std::move(done)); });

  win32::MainWindow window({.state = *state,
                            .store = *store,
                            .folder = folder,
                            .dialogs = dialogs,
                            .web = {VORNA_HOME_PAGE, VORNA_WEB_SITE, VORNA_SUPPORT_ADDRESS},
                            .panel = {state->accounts,
                                      [&engine, checkOff = !app::versionServerNamed(state->settings,
                                                                                    VORNA_VERSION_SERVER)](auto done) {
                                        engine.requestSocketStates([done, checkOff](activity::SocketStates states) {
                                          states.versionCheckOff = checkOff;
                                          done(states);
                                        });
                                      },
                                      [&engine] { engine.reset(); },
                                      [&engine](auto done) { engine.requestBlocklistHealth(std::move(done)); }},
                            .openAccountWindow = [&] { accountWindow.open(window.window()); },
                            .openSafeAddressWindow = [&] { safeWindow.open(window.window()); },
                            .openBlocklistWindow = [&] { blocklistWindow.open(window.window()); },
                            .openRecentMessages = [&] { recentWindow.open(window.window()); },
                            // The open windows close as their close buttons would: the
                            // safe addresses are written before the program ends.
                            .beforeEnd =
                                [&] {
                                  safeWindow.closeForEnd();
                                  accountWindow.close();
                                  blocklistWindow.close();
                                  recentWindow.close();
                                  engine.stop();
                                }});
  window.load();
  statusWindow = &window;
  net::EngineEvents events;
  events.lamp = [&window](activity::Lamp lamp, activity::LampImage image) { window.setLamp(lamp, image); };
  events.blocklistRow = [&window](const analysis::BlocklistRow& row) {
    window.controlPanel().appendBlocklistRow(window.window(), row);
  };
  // A zone set aside is said once, among the lookups' rows.
  events.zoneSetAside = [&window](const analysis::ZoneSetAside& setAside) {
    window.controlPanel().appendBlocklistRow(window.window(), controlpanel::setAsideRow(setAside));
  };
  events.resetTimerFired = [&window] { window.controlPanel().clearBlocklistRows(); };
  // The tray tip and the main window say what was fetched and judged.
  events.verdicts = [&](const std::vector<net::AccountVerdict>& verdicts) {
    const auto now = clock.localNow();  // a group spans at most a moment
    for (const auto& judged : verdicts) window.status().messageJudged(judged.verdict.spam, now);
    window.showStatus();
  };
  events.tagged = [&](int, const proxy::TaggedMessage& message) {
    window.status().messageTagged(message, clock.localNow());
    window.showStatus();
  };
  events.fetchEnded = [&](int account, const proxy::FetchReport& report) {
    window.status().fetchEnded(account, report, clock.localNow());
    window.showStatus();
  };
  // The control command gives the mail client's accounts back the real servers that the
  // settings file holds (whatever this run serves; the file stays as it is), then ends
  // the filter. It comes from an uninstaller that waits for the filter to end: no box may
  // hold it up, and what could not be given back goes to VORNA.LOG.
  events.controlCommand = [&] {
    auto mail = mailClient(*state, nobody);
    settings::AccountTable table;
    const auto outcome = mail.Ripristina_Account(table, *store, folder);
    if (outcome.result == accounts::RestoreOutcome::Result::OtherMailClient) {
      mail.log("VORNA.INI holds the accounts of another mail client (" + outcome.otherMailClientKey +
                   "): not given back", "Ripristina_Account");
    }
    for (const auto& account : outcome.notWritten) {
      mail.log("Account " + account + " could not be given back its real server", "Ripristina_Account");
    }
    window.end();
  };
  // An upgrade ends the filter and starts the new one: the accounts stay pointed at it.
  events.endKeepingAccounts = [&window] { window.end(); };
  engine.setEvents(std::move(events));

  auto setup = app::engineSetup(*state);
  setup.learned = learned.filter;
  setup.zones = settings::blocklistZones(*store, folder);
  app::startServing(engine, setup, errors, [&engine] { engine.runOnOwnThread(); });
  // What `VORNA.exe /learn` teaches while the filter runs judges the next message.
  win32::FileChangeWatch learnedWatch(folder.path(), std::string(classifier::kStoreFile), [&] {
    ui.post([&] {
      const auto relearned = app::loadLearned(files, *store, folder);
      useLearned(relearned.filter);
      if (relearned.unreadable) {
        dialogs.show(startup::textBox(*state, language::Text::StoreDamaged, Buttons::Ok, BoxIcon::Exclamation));
      }
    });
  });
  checkVersion(*state, engine, window, dialogs, folder);
  return runMessageLoop(window, {&accountWindow, &safeWindow, &blocklistWindow, &recentWindow});
}

// VORNA.exe /learn spam|ham PATH... (or ID...), /classify PATH... and /history [--last N]:
// no window, output to the shell that started it, the exit status as `vorna learn` gives it.
std::optional<int> teachingCommand() {
  auto words = win32::commandLineArguments();
  if (words.empty()) return std::nullopt;
  if (text::equalsIgnoreAsciiCase(words[0], "/history")) {
    win32::ConsoleOutput console;
    return app::runHistoryCommand({words.begin() + 1, words.end()}, console.out(), console.errors());
  }
  for (const auto* command : {"learn", "classify"}) {
    if (!text::equalsIgnoreAsciiCase(words[0], std::string("/") + command)) continue;
    words[0] = command;
    win32::ConsoleOutput console;
    NoDialogs noDialogs;  // nobody to answer: the safe-address offer is declined
    return app::runTeachingCommand(words, console.out(), console.errors(), console.errorsOnConsole(), "VORNA.exe /",
                                   noDialogs);
  }
  return std::nullopt;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (const auto status = teachingCommand()) return *status;
  if (const auto status = app::runSetupMode()) return *status;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  fs::StdFileSystem files;
  const auto clock = clock::makeSystemClock();
  const auto folder = settings::runningProgramFolder();
  win32::MessageBoxDialogs dialogs;
  settings::ErrorReporter errors(files, *clock, dialogs, folder);
  try {
    return run(files, *clock, folder, dialogs, errors);
  } catch (...) {
    startup::reportEscaped(errors, std::current_exception(), startup::kMainRoutine);
    return EXIT_FAILURE;
  }
}
