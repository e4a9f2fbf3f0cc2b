#pragma once

// What the frame scalers' SSSE3 kernels share: the intrinsics, the attribute
// that compiles one function for SSSE3 while the project's flags stay as they
// are, and whether the processor running it has SSSE3.
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>

#define QIMS_X86 1
#define QIMS_SSSE3 __attribute__((target("ssse3")))

inline bool processorHasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif
