/*
 * Builds what start-up and the engine are given from the program's state and the environment,
 * starts serving, and picks the version check's server and request. startServing calls
 * engine.start first, then run, and only after run returns reports a failure that start gave back.
 */
#include "app/serving.h"

#include "env/environment.h"
#include "startup/host_info.h"
#include "startup/program_version.h"

namespace vorna::app {

startup::StartupContext startupContext(profile::ProfileStore& store, fs::FileSystem& files,
                                       settings::ErrorReporter& errors, const settings::ProgramFolder& folder) {
  // The program-files folder comes from the ProgramFiles environment variable, and the version
  // text is the running program's version as formatted for start-up.
  return {store, files, errors, folder, env::environmentValue("ProgramFiles"),
          startup::formatVersion(startup::runningProgramVersion())};
}

net::EngineSetup engineSetup(const startup::ProgramState& state) {
  // With VORNA_DNS_PORT unset the queries go to port 53, and with VORNA_PORT_OFFSET unset the
  // offset is 0, so the ports are the unshifted ones.
  return {state.accounts,
          state.safeAddresses.EmailSicure,
          state.settings.DNSServer,
          static_cast<std::uint16_t>(env::environmentNumber("VORNA_DNS_PORT", 53)),
          env::environmentNumber("VORNA_PORT_OFFSET", 0),
          {settings::maxMessageBytes(state.settings), settings::heldMemoryBytes(state.settings)},
          state.settings.CAFile};
}

void startServing(net::Engine& engine, const net::EngineSetup& setup, settings::ErrorReporter& errors,
                  const std::function<void()>& run) {
  // failure holds a value only when start could not do all it was asked; run is called in either
  // case.
  const auto failure = engine.start(setup);
  run();
  if (failure) errors.report(*failure, startup::mainRoutineText(*failure));
}

bool versionServerNamed(const settings::Settings& settings, std::string_view builtIn) {
  // A non-empty VersionServer counts even when it is no address and port; versionServer then gives
  // nothing for it.
  return !settings.VersionServer.empty() || !builtIn.empty();
}

std::optional<net::VersionServer> versionServer(const settings::Settings& settings, std::string_view builtIn) {
  // The VORNA.INI value wins whenever it is non-empty; builtIn is only the fallback.
  return net::parseVersionServer(settings.VersionServer.empty() ? std::string(builtIn) : settings.VersionServer);
}

version::Request versionRequest(const startup::ProgramState& state) {
  return {state.clientIdentifier, state.VersioneProgramma, state.VersioneDati};
}

}  // namespace vorna::app
