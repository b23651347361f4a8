/*
 * Steps an empty host once and expects frame count 1.
 */
#include <gtest/gtest.h>

#include "host/host.h"

TEST(HostSmoke, EmptyHostRunsFrames) {
  host::Host h({});
  h.Frame(1.0f / 60);
  EXPECT_EQ(h.frame(), 1u);
}
