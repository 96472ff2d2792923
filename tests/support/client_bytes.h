#pragma once
// What a session output sends the client: toClient with the held parts in their places.
#include <gtest/gtest.h>

#include <string>

#include "proxy/pop3_session.h"

namespace vorna::testing {

inline std::string clientBytesOf(const proxy::SessionOutput& out) {
  std::string bytes;
  std::size_t done = 0;
  for (const auto& part : out.toClientParts) {
    bytes.append(out.toClient, done, part.at - done);
    std::string held(part.size(), '\0');
    EXPECT_EQ(part.read(0, held), held.size());
    bytes += held;
    done = part.at;
  }
  return bytes + out.toClient.substr(done);
}

}  // namespace vorna::testing
