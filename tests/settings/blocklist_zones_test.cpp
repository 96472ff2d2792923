/*
 * Checks how the blocklist zone list is read from and written to the [Blocklists] section of
 * VORNA.INI through the platform profile store. readZoneSection returns nullopt when the section
 * is absent, and blocklistZones then falls back to analysis::builtInZones(). When the section
 * exists, its list stands, even an empty one. Saving rewrites the section with a Count line and
 * numbered Zone lines, and reading cleans up lines written by hand.
 */
#include <gtest/gtest.h>

#include "analysis/blocklists.h"
#include "fs/file_system.h"
#include "settings/blocklist_zones.h"
#include "support/temp_folder.h"
#include "text/ascii.h"

namespace vorna::testing {
namespace {

using Zones = std::vector<std::string>;

// Through the platform's store: the profile functions themselves under Wine.
class ZoneSection : public ::testing::Test {
 protected:
  // Reads through the same store that the tests write with, from the temporary program folder.
  std::optional<Zones> read() { return settings::readZoneSection(*store, folder.programFolder()); }

  TempFolder folder;
  fs::StdFileSystem files;
  std::unique_ptr<profile::ProfileStore> store = profile::makePlatformProfileStore(files);
};

TEST_F(ZoneSection, WithoutTheSectionTheSixteenApply) {
  // A section with the similar name [Blocklist] does not count.
  folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\n[Blocklist]\r\nZone01=other.test\r\n");
  EXPECT_EQ(read(), std::nullopt);
  EXPECT_EQ(settings::blocklistZones(*store, folder.programFolder()), analysis::builtInZones());
}

TEST_F(ZoneSection, WrittenInOneSectionAndReadBackInOrder) {
  // The leftover Zone07 must disappear, because the save rewrites the whole section.
  folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\n[Blocklists]\r\nZone07=left.over\r\n");
  const Zones zones{"zen.spamhaus.org", "k3y.zen.dq.spamhaus.net", "bl.spamcop.net"};
  ASSERT_TRUE(settings::saveZoneSection(zones, *store, folder.programFolder()));
  EXPECT_EQ(folder.read("VORNA.INI"),
            "[VORNA]\r\nLanguage=2\r\n[Blocklists]\r\nCount=3\r\nZone01=zen.spamhaus.org\r\n"
            "Zone02=k3y.zen.dq.spamhaus.net\r\nZone03=bl.spamcop.net\r\n");
  EXPECT_EQ(read(), zones);

  // Saving an empty list still leaves a section behind. It therefore reads as an empty list
  // instead of nullopt, and the built-in zones no longer apply.
  ASSERT_TRUE(settings::saveZoneSection({}, *store, folder.programFolder()));
  EXPECT_EQ(read(), Zones{}) << "no zone at all is a list of its own";
  EXPECT_EQ(settings::blocklistZones(*store, folder.programFolder()), Zones{});
}

TEST_F(ZoneSection, LinesWrittenByHand) {
  struct Case {
    const char* name;
    std::string section;
    Zones zones;
  };
  std::string many = "[Blocklists]\r\n";
  Zones first32;
  // Thirty-three numbered lines, of which only the first 32 are expected back.
  for (int n = 1; n <= 33; ++n) {
    const auto zone = "z" + std::to_string(n) + ".test";
    many += "Zone" + text::twoDigits(n) + "=" + zone + "\r\n";
    if (n <= 32) first32.push_back(zone);
  }
  // A leading dot and blanks are dropped, and a name with a space is not a zone. A name repeated
  // in another letter case is dropped as a duplicate. Reading stops at the first missing number
  // even when Count says there are more.
  const Case cases[] = {
      {"without Count", "[Blocklists]\r\nZone01=a.test\r\nZone02=b.test\r\n", {"a.test", "b.test"}},
      {"a leading dot, blanks", "[Blocklists]\r\nZone01= .a.test \r\n", {"a.test"}},
      {"no zone name, a zone named twice",
       "[Blocklists]\r\nZone01=a.test\r\nZone02=not a zone\r\nZone03=A.TEST\r\nZone04=b.test\r\n", {"a.test", "b.test"}},
      {"up to the first missing line", "[Blocklists]\r\nCount=3\r\nZone01=a.test\r\nZone03=c.test\r\n", {"a.test"}},
      {"thirty-two at most", many, first32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("VORNA.INI", c.section);
    EXPECT_EQ(read(), c.zones);
  }
}

}  // namespace
}  // namespace vorna::testing
