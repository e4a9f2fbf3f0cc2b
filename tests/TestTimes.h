#pragma once

#include "core/RefTime.h"

// One second in reference time (100 ns units), written out here rather than taken from
// core/ so that the tests of the time conversions do not check the code against itself.
inline constexpr RefTime Second = 10'000'000;
