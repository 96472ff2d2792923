/*
 * Checks that net::runReportingFailures keeps an io_context running when handlers throw: each
 * escaped exception reaches the report callback in the order the handlers were posted. A report
 * that itself throws does not end the loop, and io.stop() still makes it return.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "net/run_loop.h"

namespace vorna::testing {
namespace {

// Rethrows the captured exception to read its message; the tests here only throw
// std::runtime_error, which this catch covers.
std::string whatOf(std::exception_ptr escaped) {
  try {
    std::rethrow_exception(escaped);
  } catch (const std::exception& error) {
    return error.what();
  }
}

TEST(RunLoop, AFailingHandlerIsReportedAndTheOthersStillRun) {
  asio::io_context io;
  std::vector<std::string> seen;
  asio::post(io, [&] { seen.push_back("before"); });
  asio::post(io, [] { throw std::runtime_error("first"); });
  asio::post(io, [] { throw std::runtime_error("second"); });
  asio::post(io, [&] { seen.push_back("after"); });
  net::runReportingFailures(io, [&](std::exception_ptr escaped) { seen.push_back("reported " + whatOf(escaped)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"before", "reported first", "reported second", "after"}));
}

TEST(RunLoop, AFailingReportDoesNotEndTheLoop) {
  asio::io_context io;
  bool ran = false;
  asio::post(io, [] { throw std::runtime_error("handler"); });
  asio::post(io, [&] { ran = true; });
  net::runReportingFailures(io, [](std::exception_ptr) { throw std::bad_alloc(); });
  EXPECT_TRUE(ran);
}

TEST(RunLoop, StopEndsItAsUsual) {
  asio::io_context io;
  auto work = asio::make_work_guard(io);  // without the stop, run() would wait for ever
  asio::post(io, [] { throw std::runtime_error("handler"); });
  asio::post(io, [&] { io.stop(); });
  int reports = 0;
  net::runReportingFailures(io, [&](std::exception_ptr) { ++reports; });
  // Exactly one report: the throwing handler ran before the stop, and the work guard keeps an
  // empty queue from ending the run.
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace vorna::testing
