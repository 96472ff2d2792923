#include "net/run_loop.h"

namespace vorna::net {

void runReportingFailures(asio::io_context& io, const std::function<void(std::exception_ptr)>& report) {
  while (true) {
    try {
      io.run();  // a handler's exception leaves the io_context as it was: run() goes on
      return;
    } catch (...) {
      try {
        report(std::current_exception());
      } catch (...) {
      }
    }
  }
}

}  // namespace vorna::net
