#include <gtest/gtest.h>

#include "tests/support/GlobeTestSupport.h"

using namespace earth;

namespace {

// Every entry of the built map against the same entry computed on its own,
// with one asin per disc pixel.
TEST(GlobeMapReference, EveryEntryEqualsTheEntryComputedOnItsOwn) { EXPECT_TRUE(BroadMapsHoldTheReferenceEntries()); }

}  // namespace
