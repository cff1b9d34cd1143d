#include <gtest/gtest.h>

#include "tests/support/GlobeReference.h"
#include "tests/support/GlobeTestSupport.h"

namespace {

// This test's globe is built on the integer form of the extended format;
// the per-pixel reference takes the x87 unit where there is one. Every entry
// must agree.
TEST(SoftExtendedMap, EveryEntryEqualsTheEntryComputedOnItsOwn) {
    for (auto [N, W] : BroadSidesAndWidths()) ASSERT_TRUE(HoldsEntries(BuiltMap(N, W), W, reference::Map(N, W)));
}

}  // namespace
