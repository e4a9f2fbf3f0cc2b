#pragma once

#include <cstdint>

// A position or duration in 100 ns units (10,000,000 per second).
using RefTime = std::int64_t;

// GStreamer and the system clocks count in nanoseconds.
inline constexpr RefTime kNsPerRefTime = 100;
inline constexpr RefTime RefTimeUnitsPerSecond = 10'000'000;
