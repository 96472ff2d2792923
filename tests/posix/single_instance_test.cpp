/*
 * Tests where the single-instance lock may live and how it is claimed. Each case builds a runtime
 * folder and a sticky, world-writable temp folder under a fresh TempFolder, then calls lockFolder
 * with the runtime path, the temp path and the effective uid. The runtime folder is expected back
 * when it is a real private directory of that user. In the other cases shown it is
 * <temp>/vorna-<uid>, left at 0700, or nothing when what already sits there is open, a link or
 * another user's. A last test claims the lock twice in one folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "posix/single_instance.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

// ASSERT in a void helper returns only from the helper, so the calling case goes on after a
// failure. chmod sets the exact bits, sticky 01777 included, because mkdir's mode is cut by the
// umask.
void makeFolder(const std::string& path, mode_t mode) {
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;  // whatever the umask
}

void makeLink(const std::string& path, const std::string& target) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

// lstat describes a link itself rather than its target. The mask keeps permission, setuid, setgid
// and sticky bits and drops the file type, so 0700u compares directly. If lstat fails, the zeroed
// struct gives 0.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

enum class Chosen { Runtime, OwnInTemp, Nothing };

struct Case {
  const char* name;
  // Prepares the runtime folder under base and gives $XDG_RUNTIME_DIR ("" for unset).
  std::function<std::string(const std::string& base)> runtime;
  // Prepares what sits at <temp>/vorna-<uid> before the program looks.
  std::function<void(const std::string& own)> preset;
  Chosen chosen;
};

// Order matters: the temp folder exists before the case's runtime and preset steps run, and
// lockFolder is called only after both, so it sees the prepared state. Cases append their names
// directly to base.file("").
void check(const Case& c) {
  SCOPED_TRACE(c.name);
  TempFolder base;
  const std::string temp = base.file("tmp");
  makeFolder(temp, 01777);
  const std::string own = temp + "/vorna-" + std::to_string(geteuid());
  const std::string runtime = c.runtime(base.file(""));
  c.preset(own);
  const auto folder = posix::lockFolder(runtime.c_str(), temp, geteuid());
  switch (c.chosen) {
    case Chosen::Runtime: EXPECT_EQ(folder, runtime); break;
    case Chosen::OwnInTemp:
      EXPECT_EQ(folder, own);
      // The own folder must end up at exactly 0700, whether lockFolder made it or found it.
      EXPECT_EQ(modeOf(own), 0700u);
      break;
    case Chosen::Nothing: EXPECT_EQ(folder, std::nullopt); break;
  }
}

// Leaves <temp>/vorna-<uid> absent, so lockFolder meets an empty slot.
const auto kNothingThere = [](const std::string&) {};

// Reused with other prefixes to make private link targets, so the link cases test the link alone
// and not its target's mode.
std::string privateRuntime(const std::string& base) {
  makeFolder(base + "run", 0700);
  return base + "run";
}

// A symlink is refused even when its target is private. A trailing slash, with which path lookup
// follows the link, does not get it accepted either.
TEST(SingleInstance, TheLockGoesOnlyIntoAFolderClosedToOthers) {
  const Case cases[] = {
      {"a private runtime folder", privateRuntime, kNothingThere, Chosen::Runtime},
      {"a runtime folder the group may read",
       [](const std::string& base) { makeFolder(base + "run", 0750); return base + "run"; }, kNothingThere,
       Chosen::OwnInTemp},
      {"a runtime folder others may enter",
       [](const std::string& base) { makeFolder(base + "run", 0701); return base + "run"; }, kNothingThere,
       Chosen::OwnInTemp},
      {"a link to a private folder",
       [](const std::string& base) { makeLink(base + "run", privateRuntime(base + "real-")); return base + "run"; },
       kNothingThere, Chosen::OwnInTemp},
      {"a link to a private folder, named with a slash",
       [](const std::string& base) { makeLink(base + "run", privateRuntime(base + "real-")); return base + "run/"; },
       kNothingThere, Chosen::OwnInTemp},
      {"a runtime folder that does not exist", [](const std::string& base) { return base + "gone"; },
       kNothingThere, Chosen::OwnInTemp},
      {"no runtime folder set", [](const std::string&) { return std::string(); }, kNothingThere,
       Chosen::OwnInTemp},
      {"the folder in temp made private before", [](const std::string&) { return std::string(); },
       [](const std::string& own) { makeFolder(own, 0700); }, Chosen::OwnInTemp},
      {"the folder in temp opened to everybody", [](const std::string&) { return std::string(); },
       [](const std::string& own) { makeFolder(own, 0777); }, Chosen::Nothing},
      {"the folder in temp is a link to a private folder", [](const std::string&) { return std::string(); },
       [](const std::string& own) { makeLink(own, privateRuntime(own + "-real-")); }, Chosen::Nothing},
  };
  for (const auto& c : cases) check(c);
}

TEST(SingleInstance, AFolderOfAnotherUserIsNotUsed) {
  // Giving a folder to another owner with chown needs root, so without root the test is skipped
  // rather than failed.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  constexpr uid_t kNobody = 65534;
  const Case cases[] = {
      {"a runtime folder of another user's",
       [](const std::string& base) {
         const auto run = privateRuntime(base);
         // EXPECT, not ASSERT, because the lambda returns a string. A failed chown shows up both
         // here and in the outcome check.
         EXPECT_EQ(chown(run.c_str(), kNobody, kNobody), 0);
         return run;
       },
       kNothingThere, Chosen::OwnInTemp},
      {"the folder in temp made first by another user", [](const std::string&) { return std::string(); },
       [](const std::string& own) {
         makeFolder(own, 0700);
         EXPECT_EQ(chown(own.c_str(), kNobody, kNobody), 0);
       },
       Chosen::Nothing},
  };
  for (const auto& c : cases) check(c);
}

// The second claim on the same folder must fail while the first still holds the lock, and the lock
// file is created with mode 0600.
TEST(SingleInstance, ASecondClaimIsRefusedWhileTheFirstHoldsTheLock) {
  TempFolder folder;
  const auto path = folder.file("");
  EXPECT_TRUE(posix::claimLock(path));
  EXPECT_FALSE(posix::claimLock(path));
  EXPECT_EQ(modeOf(folder.file("vorna.lock")), 0600u);
}

}  // namespace
}  // namespace vorna::testing
