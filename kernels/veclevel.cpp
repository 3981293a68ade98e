// Vector levels: what the processor runs.
#include "veclevel.hpp"

// Answers from the build's flags, then the processor: x86-64 vector builds always run scalar and
// SSE2 and ask the processor about AVX2 and AVX-512F; arm64 vector builds run scalar and NEON; any
// other build runs scalar only.
bool veclevel_has(veclevel level)
{
#if defined(MIXFILT_VECTOR_AVX)
    switch (level) {
    case vec_scalar:
    case vec_sse2:
        return true;
    case vec_avx2:
        return __builtin_cpu_supports("avx2");
    case vec_avx512:
        return __builtin_cpu_supports("avx512f");
    case vec_neon:
        return false;
    }
    return false;
#elif defined(MIXFILT_VECTOR)
    return level == vec_scalar || level == vec_neon;   // every arm64 processor has NEON
#else
    return level == vec_scalar;
#endif
}

bool pagesinorder()
{
#if defined(MIXFILT_VECTOR_AVX)
    // Asked of the processor once, at the first call, and kept in a function-local static.
    static const bool amd = __builtin_cpu_is("amd");
    return amd;
#else
    return true;
#endif
}

veclevel veclevel_best()
{
    // Tried widest first, so the first level this processor runs is returned; on x86-64 NEON
    // always fails, and on arm64 the x86-64 levels do.
    const veclevel widest[] = {vec_avx512, vec_avx2, vec_sse2, vec_neon};
    for (veclevel level : widest)
        if (veclevel_has(level))
            return level;
    return vec_scalar;
}
