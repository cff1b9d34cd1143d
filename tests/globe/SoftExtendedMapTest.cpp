#include <gtest/gtest.h>

#include "tests/support/GlobeReference.h"
#include "tests/support/GlobeTestSupport.h"

using namespace earth;

namespace {

// This test's globe is built on the integer form of the extended format;
// the per-pixel reference takes the x87 unit where there is one. Every entry
// must agree.
TEST(SoftExtendedMap, EveryEntryEqualsTheEntryComputedOnItsOwn) { EXPECT_TRUE(BroadMapsHoldTheReferenceEntries()); }

}  // namespace
