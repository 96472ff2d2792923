#include "posix/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vorna::posix {

bool isPrivateFolder(const std::string& path, uid_t owner) {
  // lstat of "link/" would follow the link: the name is checked without its slashes.
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == owner && (info.st_mode & 077) == 0;
}

std::optional<std::string> lockFolder(const char* runtimeDir, const std::string& tempRoot, uid_t owner) {
  if (runtimeDir != nullptr && *runtimeDir != '\0' && isPrivateFolder(runtimeDir, owner)) return runtimeDir;
  const auto own = tempRoot + "/vorna-" + std::to_string(owner);
  mkdir(own.c_str(), 0700);  // one already there is judged like any other
  if (isPrivateFolder(own, owner)) return own;
  return std::nullopt;
}

bool claimLock(const std::string& folder) {
  const auto path = folder + "/vorna.lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock file: do not refuse to run for that
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // the descriptor stays open on purpose
  close(fd);
  return false;
}

bool acquireSingleInstance() {
  const auto folder = lockFolder(std::getenv("XDG_RUNTIME_DIR"), "/tmp", geteuid());
  return !folder || claimLock(*folder);
}

}  // namespace vorna::posix
