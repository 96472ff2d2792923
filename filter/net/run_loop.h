#pragma once
// The engine's event loop, kept alive through a failing handler. An exception out of a
// handler leaves io_context::run(); on a thread of its own that would end the program
// without a word. It is handed to a report instead, and the loop runs on.
#include <asio.hpp>
#include <exception>
#include <functional>
#include <string_view>

namespace vorna::net {

// The routine such an exception is reported in.
inline constexpr std::string_view kEngineRoutine = "Engine";

// Runs io until it is stopped or has no more work. Each exception a handler lets out
// goes to report, on this thread; a report that fails in turn is dropped.
void runReportingFailures(asio::io_context& io, const std::function<void(std::exception_ptr)>& report);

}  // namespace vorna::net
