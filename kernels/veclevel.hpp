// Vector levels of the kernels that round every operation to double, on x86-64 and arm64.
//
// A level changes how many output elements are formed at once, never the operations that
// form one element nor their order, so every level gives the bits of the scalar loop. The
// level is chosen from the processor's features alone. Builds of the other flavours (x87
// extended, fused) and other processors have the scalar level only.
#ifndef MIXFILT_KERNELS_VECLEVEL_HPP
#define MIXFILT_KERNELS_VECLEVEL_HPP

// The two-doubles level, written with the compiler's generic vectors: SSE2 on x86-64, NEON
// on arm64 (both always present there).
#if (defined(__x86_64__) || defined(__aarch64__)) && defined(MIXFILT_FLAVOUR_DOUBLE)
#define MIXFILT_VECTOR 1
#endif
// The wider levels of x86-64, in functions built for their instruction sets.
#if defined(MIXFILT_VECTOR) && defined(__x86_64__)
#define MIXFILT_VECTOR_AVX 1
#endif

enum veclevel {
    vec_scalar = 0,     // one element at a time
    vec_sse2,           // x86-64: two doubles a register
    vec_avx2,           // four
    vec_avx512,         // eight
    vec_neon            // arm64: two doubles a register
};

// The widest level that this processor runs (and this build has).
veclevel veclevel_best();

// Whether this processor runs the level.
bool veclevel_has(veclevel level);

// Whether the passes that read their columns in storage order ask for their pages ahead on
// this processor (askpages in linesweep.hpp, where the measurements are): on AMD's
// processors, and where the vector levels are not those of x86-64.
bool pagesinorder();

#endif
