#include "posix/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vorna::posix {

bool acquireSingleInstance() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime && *runtime ? runtime : "/tmp";
  const auto path = folder + "/vorna-" + std::to_string(getuid()) + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no place for a lock: do not refuse to run for that
  return flock(fd, LOCK_EX | LOCK_NB) == 0;  // the descriptor stays open on purpose
}

}  // namespace vorna::posix
