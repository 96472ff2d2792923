#pragma once
// What both programs do the same around start-up: the start-up context, the engine's
// setup from the program's state and the environment's test hooks, starting to serve
// with a port that cannot be opened reported, and the version check's server and request.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "net/engine.h"
#include "startup/program_state.h"

namespace vorna::app {

// The files and reports start-up works with, for the running program.
startup::StartupContext startupContext(profile::ProfileStore& store, fs::FileSystem& files,
                                       settings::ErrorReporter& errors, const settings::ProgramFolder& folder);

// The engine's setup for the state. Test and demo hooks: VORNA_PORT_OFFSET moves every
// local port, VORNA_DNS_PORT sends the DNS queries to another port than 53.
net::EngineSetup engineSetup(const startup::ProgramState& state);

// Starts serving what the setup names. A port that cannot be opened is reported as a
// start-up error ("... in Main") after run has set the engine going, so the ports that
// opened serve while the report's box waits.
void startServing(net::Engine& engine, const net::EngineSetup& setup, settings::ErrorReporter& errors,
                  const std::function<void()>& run);

// Whether a version server is named at all, in VORNA.INI or by the build: without one no
// check is made.
bool versionServerNamed(const settings::Settings& settings, std::string_view builtIn);
// The version server: VersionServer from VORNA.INI, else the built-in one; nothing when
// the text is no address and port.
std::optional<net::VersionServer> versionServer(const settings::Settings& settings, std::string_view builtIn);
version::Request versionRequest(const startup::ProgramState& state);

}  // namespace vorna::app
