#pragma once

// Inside the globe library, not part of what users include: the code paths
// that ComposeGlobeFrame chooses between, so that tests and benchmarks can run
// each one the processor supports. Every path writes the same frame.

#include "globe/Globe.h"

namespace earth {

enum class ComposePath {
    Portable,  // plain C++, for every processor
    Avx2,      // x86-64 with AVX2: eight pixels at a time
    Avx512,    // x86-64 with AVX-512F: sixteen pixels at a time
};

const ComposePath kComposePaths[] = {ComposePath::Portable, ComposePath::Avx2, ComposePath::Avx512};

// "portable", "avx2" or "avx512".
const char* ComposePathName(ComposePath path);

// Whether this build on this processor can run path.
bool ComposePathRuns(ComposePath path);

// The environment variable that names the path ComposeGlobeFrame takes, for
// comparing the paths on one machine.
const char* const kComposePathVariable = "EARTH_COMPOSE_PATH";

// The path named `requested` (by its ComposePathName) if it runs here;
// otherwise, and for a null or unknown name, the widest path that runs here.
ComposePath ComposePathFor(const char* requested);

// The path ComposeGlobeFrame takes, chosen at its first call:
// ComposePathFor the value of kComposePathVariable.
ComposePath ChosenComposePath();

// ComposeGlobeFrame on the given path, which must run here.
void ComposeGlobeFrameOn(ComposePath path, const CColor* texture, int W, const GlobeMapEntry* map, int N,
                         int rotationOffset, CColor* destination, int destinationRowLength);

}  // namespace earth
