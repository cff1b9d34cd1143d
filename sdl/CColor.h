#pragma once

// The pixel type lives in canvas/, below SDL; this path keeps it for programs
// that include it from here.
#include "canvas/CColor.h"
