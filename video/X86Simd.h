#pragma once

// What the frame path's SIMD kernels share: the intrinsics, the attributes that
// compile one function for SSSE3 or AVX2 while the project's flags stay as they
// are, and whether the processor running it has them.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define QIMS_X86 1
#define QIMS_SSSE3 __attribute__((target("ssse3")))
#define QIMS_AVX2 __attribute__((target("avx2")))

inline bool processorHasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

inline bool processorHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
