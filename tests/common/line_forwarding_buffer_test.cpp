#include "text/line_forwarding_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vorna::text {
namespace {

TEST(LineForwardingBuffer, HandsOnEachLineAsItEndsAndKeepsAllButProgress) {
  std::vector<std::string> handed;
  LineForwardingBuffer buffer([&](const std::string& line) { handed.push_back(line); });
  std::ostream out(&buffer);
  out << "10 messages, 10 a second\r" << std::flush;
  EXPECT_EQ(handed, std::vector<std::string>{"10 messages, 10 a second"});  // as soon as it ends
  out << "20 messages, 10 a second\r\nUnreadable: a.eml\n\nLearned: 20";
  EXPECT_EQ(handed, (std::vector<std::string>{"10 messages, 10 a second", "20 messages, 10 a second",
                                              "Unreadable: a.eml"}));
  EXPECT_EQ(buffer.kept(), "\nUnreadable: a.eml\n\n");  // an unended line is neither handed on nor kept
}

}  // namespace
}  // namespace vorna::text
