// Vector registers of doubles for the kernels' vector levels (x86-64 and arm64): unaligned
// loads and stores, and a register filled with one value. Multiplies and adds are the plain
// operators, each rounded to double (the builds never contract them into fused
// multiply-adds: -ffp-contract=off, which clang on arm64 needs as much as GCC).
#ifndef MIXFILT_KERNELS_VECOPS_HPP
#define MIXFILT_KERNELS_VECOPS_HPP

#include <cstdint>
#include <cstring>

typedef double vec2 __attribute__((vector_size(16)));
typedef double vec4 __attribute__((vector_size(32)));
typedef double vec8 __attribute__((vector_size(64)));

#define MIXFILT_INLINE inline __attribute__((always_inline))

// Vectors go in and out by address, so that no wide vector crosses a function boundary
// in a function built without that width.
template <typename V>
MIXFILT_INLINE void vload(V* v, const double* p)
{
    std::memcpy(v, p, sizeof *v);
}

template <typename V>
MIXFILT_INLINE void vstore(double* p, const V* v)
{
    std::memcpy(p, v, sizeof *v);
}

// Written out per width: the compiler makes each one broadcast instruction, where a loop
// over the lanes became two at AVX2. The eight-doubles form is below, with its target.
MIXFILT_INLINE void vsplat(vec2* v, double x)
{
    *v = vec2{x, x};
}

MIXFILT_INLINE void vsplat(vec4* v, double x)
{
    *v = vec4{x, x, x, x};
}

// A register filled with the double at p: a broadcast from memory where the processor has
// one (AVX, below), which the load unit carries out, where vsplat's shuffle takes a slot
// of the floating-point pipes; the two-doubles form loads and duplicates in one step
// either way.
MIXFILT_INLINE void vsplatat(vec2* v, const double* p)
{
    vsplat(v, *p);
}

// The W rows of a column of M >= W doubles from row rb on, the rows from M on taken from
// the column's top again (rb < M < rb + W): rows rb .. M-1, then 0 .. rb + W - M - 1,
// from two loads inside the column. The wider forms are below, with their targets; they
// take two loads and a shuffle where a register built lane by lane waited for its lanes'
// stores to reach memory.
MIXFILT_INLINE void vloadwrap(vec2* v, const double* xc, int64_t rb, int64_t m)
{
    (void)rb;                                           // rb = M - 1
    *v = vec2{xc[m - 1], xc[0]};
}

// Asks for the line at p, to be kept in the second-level cache. A hint that fills the first
// level holds one of its few outstanding misses per line until the line arrives, and many
// lines asked for at once, far ahead, then wait on each other; filled into the second level,
// many more are in flight. For a 4000 x 4000 A, cold, with the gathers sweeping all of the
// next pass's lines as they then did, on an earlier machine: tallmix of 1000 columns 2.9 ms
// against 1.9 ms, widemix of 1000 rows 11.3 against 7.1 ms. On the fifth Zen generation,
// with the gathers' present asks, the first level measured faster for most of them
// (askahead, linesweep); the second is kept where it did not. The line of an address
// inside an array is asked for only, never read: it cannot fault, and it changes no value.
MIXFILT_INLINE void prefetchline(const double* p)
{
    __builtin_prefetch(p, 0, 2);
}

// Asks with the given hint for every line of the count doubles from p on: one every 8
// doubles from p and, when p does not start a line, the line of the run's end, one more.
// The filters' blocks mostly start inside a line, and their runs of 4 or 8 lines had left
// the last to be read from memory. AVX-512, cold, on an Intel Xeon with AVX-512 (2026-12),
// the median of four or five runs of 12 to 30 calls of each build in turn, ms: latfiltS at
// step 2, through the window, 256 x 256 5 x 5 0.314 to 0.188, 3 x 3 0.129 to 0.123, 500 x
// 500 5 x 5 1.17 to 0.83, 512 x 512 5 x 5 0.98 to 0.69, 3 x 3 0.491 to 0.469; latfilt on
// [2 1; -1 2] 256 x 256 5 x 5 0.281 to 0.230; dilfilt 512 x 512 3 x 3 0.460 to 0.402; in
// chains, 4096 x 4096 5 x 5 49.5 to 44.2, 3 x 3 29.1 to 26.3, 1024 x 1024 9 x 9 and 2048 x
// 2048 5 x 5 within the noise. Warm, 256 x 256 5 x 5 0.105 to 0.097.
template <int Write, int Locality>
MIXFILT_INLINE void prefetchlines(const double* p, int64_t count)
{
    for (int64_t e = 0; e < count; e += 8)
        __builtin_prefetch(p + e, Write, Locality);
    if ((reinterpret_cast<uintptr_t>(p) & 63) != 0)
        __builtin_prefetch(p + count - 1, Write, Locality);
}

// Asks for every line of the count doubles from p on (prefetchlines), to be kept in the
// second-level cache (prefetchline).
MIXFILT_INLINE void prefetchrun(const double* p, int64_t count)
{
    prefetchlines<0, 2>(p, count);
}

// Asks for the line at p into the first-level cache, for a read that comes soon after:
// few such asks may wait on memory at once, so they suit a line that waits in the second
// level already, or a few lines asked for a short while ahead.
MIXFILT_INLINE void prefetchlinenear(const double* p)
{
    __builtin_prefetch(p, 0, 3);
}

// prefetchrun into the first-level cache, for a walk that asks for a few lines a block at a
// time, a short while before it reads them: the filters' chains, for the image columns of
// their next chain. There the lines wait in the first level, not in the second. latfiltS,
// 512 x 512 image, step 2, AVX-512, cold, on the fifth Zen generation, the fastest of nine
// runs against the second level: 3 x 3 0.264 to 0.240 ms, latfilt 0.276 to 0.256; dilfilt
// 3 x 3 on 1024 x 1024 0.86 to 0.75. The windows ask for a band of every step eight steps
// on, more lines for longer, and were slower so (latfilt 5 x 5 0.32 to 0.39 ms).
MIXFILT_INLINE void prefetchrunnear(const double* p, int64_t count)
{
    prefetchlines<0, 3>(p, count);
}

// The same for lines about to be written, with the hint that they are (the filters'
// chains and the lattice window, for their own output blocks a few blocks or steps ahead;
// dilfilt's window asks for its blocks into the second level). The x86-64
// builds do not assume the instruction that asks for a line to own it (PREFETCHW), and the
// compiler then emits the first-level read prefetch: the stores find the lines in the first
// level, not yet owned, and it is that which measured faster (latwalk_outahead). PREFETCHW
// itself measured the same within the noise: latfiltS on 4096 x 4096, AVX-512, cold, on an
// Intel Xeon with AVX-512, five runs of each build in turn, the medians against the read
// prefetch, 5 x 5 at step 2 49.0 against 54.7 ms, at step 4 55.8 against 55.5, 3 x 3 at step
// 2 31.2 against 29.7.
MIXFILT_INLINE void prefetchrunwrite(double* p, int64_t count)
{
    prefetchlines<1, 3>(p, count);
}

#if defined(__x86_64__)
#include <immintrin.h>

// Stores that go to memory past the caches (x86-64 only: the arm64 level stores plainly);
// p aligned to the register's size. A run of them ends with vstreamed() before the stored
// values are read by anyone. The wider forms carry their width's target and are not forced
// inline: the compiler inlines them once the kernel that calls them has been inlined into a
// function built for that width.
inline void vstream(double* p, const vec2* v)
{
    _mm_stream_pd(p, *v);
}

__attribute__((target("avx"))) inline void vstream(double* p, const vec4* v)
{
    _mm256_stream_pd(p, *v);
}

__attribute__((target("avx512f"))) inline void vstream(double* p, const vec8* v)
{
    _mm512_stream_pd(p, *v);
}

__attribute__((target("avx"))) inline void vsplatat(vec4* v, const double* p)
{
    *v = _mm256_broadcast_sd(p);
}

// Eight lanes by the intrinsic: from the written-out form in a function built for
// AVX-512, GCC 12 fills the lanes one at a time, eight masked broadcasts where one does
// (the filters at AVX-512 ran at 0.6 to 0.9 times their AVX2 speed with it).
__attribute__((target("avx512f"))) inline void vsplat(vec8* v, double x)
{
    *v = _mm512_set1_pd(x);
}

__attribute__((target("avx512f"))) inline void vsplatat(vec8* v, const double* p)
{
    vsplat(v, *p);
}

// vloadwrap for four lanes: the last four rows of the column and its first four, each
// turned by d = rb + 4 - M lanes, lanes 4 - d on taken from the first four.
__attribute__((target("avx2"))) inline void vloadwrap(vec4* v, const double* xc, int64_t rb, int64_t m)
{
    alignas(32) static const int32_t turn[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
    alignas(32) static const int64_t fromtop[8] = {0, 0, 0, 0, -1, -1, -1, -1};
    const int64_t d = rb + 4 - m;
    const __m256i by = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(turn + 2 * d));
    const __m256d end = _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_loadu_pd(xc + m - 4)), by));
    const __m256d top = _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_loadu_pd(xc)), by));
    const __m256d mask = _mm256_castsi256_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(fromtop + d)));
    *v = _mm256_blendv_pd(end, top, mask);
}

// Eight lanes: lane e is lane e + d, d = rb + 8 - M, of the column's last eight rows
// followed by its first eight.
__attribute__((target("avx512f"))) inline void vloadwrap(vec8* v, const double* xc, int64_t rb, int64_t m)
{
    const __m512i lane = _mm512_add_epi64(_mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0), _mm512_set1_epi64(rb + 8 - m));
    *v = _mm512_permutex2var_pd(_mm512_loadu_pd(xc + m - 8), lane, _mm512_loadu_pd(xc));
}

inline void vstreamed()
{
    _mm_sfence();
}
#endif

#endif
