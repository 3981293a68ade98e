// The innermost step of the filters' vector walks: the taps of one filter column added into
// a chain of output blocks, each block R registers of consecutive output rows.
#ifndef MIXFILT_KERNELS_BLOCKTAPS_HPP
#define MIXFILT_KERNELS_BLOCKTAPS_HPP

#include <cstddef>
#include <cstdint>
#include "vecops.hpp"

// The shape of the filters' vector walks at each width: chains of T output columns, blocks
// of R registers of rows in each; narrowT and narrowR for the lattice walk of a filter of
// at most narrowq columns (narrowq 0: none); dilT and dilR for dilfilt's walk, which asks
// a chain ahead for the image columns of filters of at most dilaskq columns. Chosen by
// measurement, cold, on the lattice filters (512 x 512 image) and dilfilt (1024 x 1024),
// on an AMD EPYC of the first Zen generation (2026-12); figures of other shapes against
// the one taken:
// - AVX2, lattice walk 3 x 3 with shared loads, on an AMD EPYC of the fifth Zen generation
//   (2026-12), whose AVX2 units are twice as wide as the first's, cold, 512 x 512, latfilt
//   on [1 1; -1 1] / latfiltS at step 2, the median of 24 calls of each build called in
//   turn, against 2 x 4, ms: 9 x 9 1.26 / 1.26 against 1.58 / 1.50, 7 x 7 0.83 / 0.79
//   against 1.01 / 0.96, 17 x 17 4.62 / 3.89 against 6.83 / 4.74; 9 x 9 on 1024 x 1024 4.93 /
//   4.96 against 6.29 / 5.79, on 2048 x 2048 19.5 / 19.3 against 25.4 / 23.6, on 500 x 500
//   1.11 / 1.14 against 1.52 / 1.49, on 256 x 256 0.341 / 0.385 against 0.380 / 0.381, on
//   128 x 128 0.092 / 0.099 against 0.105 / 0.106, but on 64 x 64 0.041 / 0.046 against
//   0.032 / 0.032. 6 x 2 shared faster still from 17 x 17 on but not at 9 x 9; 4 x 3 and 2 x
//   5 slower (16 registers do not hold their sums, samples and tap). On the first
//   generation, 2 x 4 (as before):
// - AVX2, lattice walk 2 x 4: 2 x 5 2 to 13 per cent slower from 3 x 3 to 33 x 33
//   filters; 3 x 3 and 3 x 4 5 to 9 per cent slower on latfiltS at 9 x 9, 2 x 6 the same
//   within the noise; 1 x 8 up to 3 per cent slower on latfiltS and, on latfilt, 12 to 15
//   per cent slower from 17 x 17 on. Narrow filters 1 x 8: over six lattices -2 to +30 per
//   cent against 2 x 4 at 3 x 3, -3 to +10 at 5 x 5, -2 at 9 x 9, hence narrowq 5.
// - AVX2, dilfilt 1 x 8: 3 to 10 per cent faster than 2 x 4 from 5 x 5 to 33 x 33, the
//   same at 3 x 3 (each sample read once, as an operand of its multiply).
// - SSE2, both walks 3 x 5: 6 x 2 (the shape before the walk ran its columns without
//   index corrections) 33 per cent slower at 9 x 9 and less than half as fast at 3 x 3,
//   2 x 4 20 per cent slower, 3 x 4, 3 x 6, 4 x 5 and 3 x 8 5 to 16 per cent; on dilfilt
//   3 x 4 3 per cent faster, 1 x 8 9 per cent faster at 3 x 3, the same at 9 x 9 and 8
//   per cent slower at 33 x 33. The sums outnumber the 16 registers, yet reloading a
//   sample from the first-level cache costs less than a shorter block.
// - AVX-512 6 x 4, measured on an AMD EPYC of the fifth Zen generation (2026-12), cold,
//   filters 3 x 3 to 33 x 33, the fastest of four runs: 4 x 4 up to 10 per cent slower at
//   9 x 9 and 1 to 26 per cent from 17 x 17 on (latfilt 33 x 33 8.85 against 7.02 ms), up
//   to 5 per cent faster at 3 x 3; 5 x 4 and 4 x 6 in between. Before a column that reaches
//   some of the blocks shared their loads (see shared), 4 x 4 was 10 to 40 per cent faster
//   than 6 x 4 from 3 x 3 to 9 x 9. With fewer than four blocks a chain (3 x 4, 3 x 6,
//   2 x 4, 2 x 8, 1 x 8) 1.4 to 2.7 times slower from 17 x 17 on.
// - AVX-512 narrow filters 1 x 8 (narrowq 3), on an Intel Xeon with AVX-512 (2026-12),
//   512 x 512 image, the fastest of six runs against 6 x 4: 3 x 3 warm 0.32 to 0.25 ms
//   (latfilt) and 0.31 to 0.25 (latfiltS), cold 0.42 to 0.38 and 0.38 to 0.34; at 5 x 5
//   latfilt 0.52 to 0.61 ms warm, hence 3. 2 x 8 about as fast at 3 x 3. dilfilt keeps
//   6 x 4: 1 x 8, 2 x 8 and 3 x 6 were 10 to 26 per cent slower there at 5 x 5 and 9 x 9.
// - apartT and apartR, AVX-512: filters of two or three columns on images of more than
//   blocktaps_windowmost samples, where the chains go cycle by cycle (latwalk_bycycle: all
//   of latfiltS's), go in chains of 4 x 4 in place of the narrow 1 x 8. At
//   AVX-512 nearly every sample load straddles two lines, and costs two loads (a loop of one
//   such load, multiply and add per register ran at half the peak); in chains of four each
//   sample loaded feeds up to three multiplies. On the fifth Zen generation (2026-12), cold,
//   3 x 3 unless said, the median of 12 to 40 calls of each build in turn, two runs each,
//   ms: 1024 x 1024 at steps 1 / 2 / 3 / 4 1.14 / 0.75 / 1.22 / 1.27 against 1.24 / 0.96 /
//   1.26 / 1.27; 2048 x 2048 at steps 1 / 2 / 4 3.00 / 3.36 / 4.89 against 3.95 / 4.12 /
//   4.94; 4096 x 4096 at steps 2 / 3 / 4 12.0 / 14.1 / 19.0 against 15.7 / 17.9 / 20.4, at
//   step 1 the same; 2 x 2 on 2048 x 2048 4.02 against 4.43; 600 x 600 and 1536 x 1536
//   within 3 per cent. latfilt on 1024 x 1024 walked cycle by cycle: L = [1 1; -1 1] 1.03
//   / 1.03 against 1.10 / 1.10, [1 0; 1 1] 0.74 / 0.74 against 0.94 / 0.95, [1 1; 0 1] 1.19
//   / 1.20 against 1.32 / 1.32, [1 0; 2 3] 1.18 / 1.20 against 1.24 / 1.25. Not for chains
//   in the order of their columns, whose cycles share image columns (latfilt on [k 1; -1
//   k], 1024 x 1024 at k = 3 1.95 against 1.53, 4096 x 4096 29.8 against 23.8), nor for a
//   filter of one column (0.95 against 0.77), nor for images short of the window's cycles
//   (4096 x 16, warm, 0.065 against 0.051).
// - midT, midR and midq, AVX-512: filters of narrowq + 1 to midq columns where no window
//   walks them (the lattice walk's results of more than blocktaps_windowmost samples, and
//   dilfilt's above its window's size or of more than dilwindowq columns) go in chains of
//   midT blocks of midR registers, 4 x 5, in place of 6 x 4: at 5 x 5 a chain of four
//   blocks has work at 20 of its 32 block-steps, one of six at 30 of 60. On an Intel Xeon
//   with AVX-512 (2026-12), cold, the median of three runs of seven calls of each build in
//   turn, ms: latfilt on [k 1; -1 k], 4096 x 4096, 5 x 5 at k = 1 40.2 to 35.5 and at k = 4
//   56.7 to 50.5, 4 x 4 at k = 4 46.5 to 39.1, 6 x 6 at k = 2 57.1 to 47.9; latfiltS at step
//   2, 4096 x 4096 5 x 5 44.2 to 37.6, 1024 x 1024 2.76 to 2.51; dilfilt, 4096 x 4096 5 x 5
//   at step 1 36.9 to 31.3, 6 x 6 at step 4 45.0 to 40.9. Not 7 columns (latfilt 7 x 7 on
//   1024 x 1024 at k = 3 4.18 to 5.23, though on 4096 x 4096 faster), nor wider filters:
//   latfiltS on 512 x 512, 9 x 9 1.26 to 1.32, 17 x 17 3.76 to 4.10, 33 x 33 13.4 to 14.1
//   (five runs of 15 calls); dilfilt 9 x 9 and 11 x 11 within 4 per cent either way, 33 x
//   33 on 256 x 256 1.73 to 1.90. 5 x 4, 4 x 6 and 5 x 5 gained less at 5 x 5 filters; 8 x
//   3 lost.
// - dilaskq, dilfilt asking a chain ahead for the image columns that the next chain starts
//   on (AVX-512, the fifth Zen generation, 1024 x 1024 image, cold, the fastest of three
//   runs, against not asking): 3 x 3 1.36 to 1.24 ms and, in a faster run, 0.99 to 0.81;
//   5 x 5 2.00 to 1.79; 9 x 9 3.96 to 3.77 in one run and 2.81 to 2.85 in the other, 17 x
//   17 the same, 33 x 33 26.7 to 25.9, AVX2 9 x 9 5.72 to 5.91: a gain for the narrow
//   filters only. AVX2 (chains of one column), the same way: 3 x 3 1.15 to 0.93 ms, 5 x 5
//   2.21 to 2.15, asking at every size 9 x 9 5.92 to 6.05 and 17 x 17 21.1 to 20.7. Not
//   measured at SSE2, which does not ask.
// - windowq and windowR, AVX-512: a filter of narrowq + 1 to windowq columns goes through
//   the lattice walk's window (latwalk_window) of as many blocks as it has columns, each of
//   windowR registers, in place of chains of T blocks. 512 x 512 image, step 2, on the fifth
//   Zen generation (2026-12), the fastest of five runs against chains of 6 x 4, latfiltS
//   cold / latfilt cold / latfiltS warm, ms: 4 x 4 0.36 / 0.45 / 0.33 to 0.26 / 0.33 / 0.21,
//   5 x 5 0.54 / 0.57 / 0.32 to 0.34 / 0.38 / 0.20, 6 x 6 0.52 / 0.51 / 0.40 to 0.33 / 0.39 /
//   0.25, 7 x 7 0.58 / 0.67 / 0.49 to 0.41 / 0.58 / 0.35. Not for 2 x 2 (0.25 against 0.18 ms
//   cold, latfilt), nor 8 or 9 columns, whose window fits the registers only in blocks of 2
//   or 3 registers (9 x 9 cold 1.1 ms or more against 0.78). 3 x 3: below (narrowwindowR);
//   in an earlier state of the walk its window of 8 registers was the slower (latfiltS warm
//   0.18 against 0.155 ms, latfilt cold 0.28 against 0.27).
// - splitq, AVX-512: a filter of windowq + 1 to splitq columns whose taps keep to one image
//   column (S12 = 0) goes, where the windows serve, through two windows band by band: its
//   first half of columns, then the others from the sums left in Y (latwalk_bandpasses).
//   512 x 512 image, step 2, latfiltS, cold, on the fifth Zen generation (2026-12), the
//   median of six alternating runs against chains of 6 x 4, ms: 8 x 8 0.718 to 0.678, 9 x 9
//   0.746 to 0.685 (eight runs; warm 0.725 to 0.653), 10 x 10 0.904 to 0.841, 11 x 11 0.970
//   to 0.875, 12 x 12 1.160 to 1.051, 13 x 13 1.257 to 1.103, 14 x 14 1.419 to 1.293; 9 x 9
//   on 256 x 256 at steps 1 to 4 0.188 / 0.199 / 0.197 / 0.211 to 0.166 / 0.184 / 0.171 /
//   0.214, on 64 x 64 0.028 / 0.025 / 0.023 / 0.022 to 0.021 / 0.018 / 0.017 / 0.020. Not
//   where the taps cross columns: latfilt 9 x 9 on [1 1; -1 1] 0.92 to 1.00 ms, also with
//   the second window asking for nothing, its lines read a moment before by the first.
// - narrowwindowR and narrowlength, AVX-512: a filter of narrowq columns goes through the
//   window too, in blocks of narrowwindowR registers, when its cycles of output columns have
//   at least narrowlength positions; on shorter cycles the band's first Q - 1 steps, which
//   store nothing, and its starts cost more than they save, and the narrow chains walk it.
//   latfiltS / latfilt 3 x 3 at step 2, warm, on the fifth Zen generation (2026-12), the
//   fastest of four alternating runs against the narrow chains, ms: 128 x 128 0.0131 /
//   0.0194 to 0.0103 / 0.0103, 256 x 256 0.0463 / 0.0604 to 0.0405 / 0.0425, 512 x 512
//   0.182 / 0.214 to 0.163 / 0.201, 64 x 1024 0.070 / 0.136 to 0.033 / 0.051; steps 1, 3
//   and 4 alike (512 x 512 at step 4 0.227 / 0.327 to 0.182 / 0.224); cold, 256 x 256
//   latfiltS 0.058 to 0.051, latfilt within the noise. Tall images, cycles of 4, 8 and 16
//   positions (4096 x 8, 4096 x 16, 2048 x 32): latfiltS 0.0187, 0.0404, 0.0393 against
//   0.0261, 0.0455, 0.0437 in the window; 32 positions (1024 x 64) the same. Windows of 4
//   registers for 3 x 3 ran as the chains; wider filters in blocks of more than 4 registers
//   ran slower (512 x 512, 4 x 4 0.138 ms against 0.194 in blocks of 6 registers, 5 x 5
//   0.176 against 0.288 in blocks of 5).
// - dilwindowlo to dilwindowq, AVX-512: dilfilt's filters of as many columns go through its
//   window (dilfilt_window) of windowR registers a block, narrowwindowR for those of narrowq
//   columns. 1024 x 1024 image, step 2, the fastest of five runs against chains of 6 x 4,
//   ms: cold 4 x 4 1.00 to 0.89, 5 x 5 1.20 to 1.03; warm 4 x 4 1.08 to 0.66, 5 x 5 1.11 to
//   0.80. Not 6 x 6, faster warm (2.00 to 1.21) but slower cold (1.54 to 1.66, seven runs),
//   nor 7 x 7 (1.77 to 3.2: more sums than registers). 3 x 3 in blocks of 4 registers was
//   slower (cold 0.87 to 1.01); in blocks of 8 (the fifth Zen generation, the fastest of four
//   alternating runs), warm, steps 2 / 1: 128 x 128 0.0108 / 0.0120 to 0.0098 / 0.0104 ms,
//   256 x 256 0.0374 / 0.0422 to 0.0353 / 0.0362, 512 x 512 0.148 / 0.153 to 0.129 / 0.137;
//   cold at step 2 the same within the noise (256 x 256 0.053 against 0.051 in chains,
//   512 x 512 0.190 against 0.189); on residues of fewer than narrowlength positions, as in
//   the lattice walk, the chains (4096 x 16 at step 2, 0.022 against 0.030 ms warm). On an
//   Intel Xeon with AVX-512 the chains were faster at that size: both windows serve only
//   results of up to blocktaps_windowmost samples (see there).
// - NEON keeps the two-doubles shape, though it has 32 registers: no arm64 processor was
//   at hand to measure another.
// - wholelast, AVX2: the lattice walk's chains take the rows below a column's last whole
//   block as one more whole block ending at the column's end even when they are a register's
//   W or fewer, in place of a block of one register (latwalk_lastblock): there three sums
//   a tap, one per block, wait on each other's adds. On the fifth Zen generation, 9 x 9,
//   the median of 30 to 60 calls of each build called in turn, latfilt on [1 1; -1 1] /
//   latfiltS at step 2, cold, ms: 64 x 64 0.051 / 0.077 to 0.043 / 0.073 (warm 0.040 /
//   0.040 to 0.031 / 0.031), 100 x 100 0.092 / 0.089 to 0.076 / 0.075, 256 x 256 0.62 /
//   0.51 to 0.59 / 0.44, 64 x 256 0.19 / 0.26 to 0.17 / 0.23; 7 x 7 on 100 x 100 0.063 /
//   0.063 to 0.057 / 0.055, on 260 x 260 0.288 / 0.246 to 0.263 / 0.250. Not the narrow
//   chains (a block of 8 registers for one): 3 x 3 on 100 x 100 warm 0.0136 to 0.0148
//   (latfilt); nor AVX-512, whose chains of six blocks keep six sums a tap (100 x 100, 9 x
//   9, 0.050 to 0.057 ms), nor SSE2 (62 x 62, 0.105 to 0.122), nor dilfilt at AVX2, one
//   block a chain (116 x 116, 0.070 to 0.079).
// Blocks stay within the 8 registers that the walks unroll (10 or 12 ran 2.5 times slower).
// shared: a filter column that reaches only some blocks of a chain loads its samples once
// for them all, testing each block at each tap, where otherwise it runs one block at a
// time. AVX-512 (the fifth Zen generation, cold, the fastest of four runs): dilfilt 9 x 9
// 3.17 to 2.61 ms, latfilt 0.99 to 0.87, latfiltS 1.20 to 1.13, 7 to 12 per cent faster
// from 17 x 17 on; 3 x 3 latfilt and latfiltS 8 to 16 per cent slower, dilfilt 21 per
// cent faster. AVX2 in chains of 3 x 3 (512 x 512, cold, before the last rows went as one
// more block): latfilt 9 x 9 1.46 to 1.36 ms, 17 x 17 5.2 to 5.0, latfiltS the same within
// the noise. Not measured apart from the noise at SSE2.
template <typename V>
struct blockshape;
template <>
struct blockshape<vec2> {
    static const int T = 3, R = 5, narrowT = 3, narrowR = 5, narrowq = 0, apartT = 0, apartR = 0, midT = 0, midR = 0,
                     midq = 0, dilT = 3, dilR = 5, dilaskq = 0;
    static const int windowq = 0, splitq = 0, windowR = 0, narrowwindowR = 0, dilwindowlo = 0, dilwindowq = 0;
    static const int64_t narrowlength = 0;
    static const bool shared = false, wholelast = false;
};
template <>
struct blockshape<vec4> {
    static const int T = 3, R = 3, narrowT = 1, narrowR = 8, narrowq = 5, apartT = 0, apartR = 0, midT = 0, midR = 0,
                     midq = 0, dilT = 1, dilR = 8, dilaskq = 5;
    static const int windowq = 0, splitq = 0, windowR = 0, narrowwindowR = 0, dilwindowlo = 0, dilwindowq = 0;
    static const int64_t narrowlength = 0;
    static const bool shared = true, wholelast = true;
};
template <>
struct blockshape<vec8> {
    static const int T = 6, R = 4, narrowT = 1, narrowR = 8, narrowq = 3, apartT = 4, apartR = 4, midT = 4, midR = 5,
                     midq = 6, dilT = 6, dilR = 4, dilaskq = 5;
    static const int windowq = 7, splitq = 14, windowR = 4, narrowwindowR = 8, dilwindowlo = 3, dilwindowq = 5;
    static const int64_t narrowlength = 32;
    static const bool shared = true, wholelast = false;
};

// Whether the width walks a filter of q columns in its chains of midT x midR where no window
// walks it (see midT above).
template <typename V>
constexpr bool blocktaps_mid(int64_t q)
{
    return blockshape<V>::midT > 0 && q > blockshape<V>::narrowq && q <= blockshape<V>::midq;
}

// How a run of taps of a filter column meets the image: tap i (i = 0 .. taps-1, in the
// order they are added) reads the R * W samples from x + at + i * xstep, and block t
// multiplies them by h[t * p + i * hstep], h being the block-0 filter column's tap added
// first and p the filter's column length (a run is the whole column, or those of its taps
// that read no wrapped sample). TapFirst puts the tap on the left of each product, as the
// module's scalar loop has it (which of two NaNs a product keeps depends on it).
struct blocktaps {
    const double* x;
    ptrdiff_t at, xstep;
    const double* h;
    ptrdiff_t hstep;
    ptrdiff_t p;
    ptrdiff_t taps;
};

// Adds the taps into NT blocks, s[0 .. NT-1], in the order above, each product and sum
// rounded to double. Nothing is tested or corrected between taps: every read must lie in
// the image as it stands, which the caller has checked for the whole column.
// Some: only the blocks tlo .. thi-1 get taps, c.h being block tlo's filter column.
template <typename V, int NT, int R, bool TapFirst, bool Some = false>
MIXFILT_INLINE void blocktaps_add(const blocktaps& c, V (*s)[R], int tlo = 0, int thi = NT)
{
    const ptrdiff_t w = sizeof(V) / sizeof(double);
    ptrdiff_t at = c.at, hi = 0;
    for (ptrdiff_t i = 0; i < c.taps; ++i, at += c.xstep, hi += c.hstep) {
        V samples[R];
#pragma GCC unroll 8
        for (int b = 0; b < R; ++b)
            vload(&samples[b], c.x + at + b * w);
#pragma GCC unroll 8
        for (int t = 0; t < NT; ++t) {
            if (Some && (t < tlo || t >= thi))
                continue;
            // With several blocks each sample feeds several multiplies, and the adds and
            // multiplies fill the floating-point pipes: the tap is broadcast by the load
            // unit. With one block (a sample load per multiply) the load unit is the
            // limit, and the tap goes through the pipes (AVX2, cold, 512 x 512: latfiltS
            // 9 x 9 3.60 to 3.45 ms, 17 x 17 11.8 to 10.7 ms; one block for every filter,
            // 3 x 3 0.58 to 0.60 ms).
            V tap;
            if constexpr (NT > 1)
                vsplatat(&tap, &c.h[(t - tlo) * c.p + hi]);
            else
                vsplat(&tap, c.h[(t - tlo) * c.p + hi]);
#pragma GCC unroll 8
            for (int b = 0; b < R; ++b) {
                V product = TapFirst ? tap * samples[b] : samples[b] * tap;
                s[t][b] = s[t][b] + product;
            }
        }
    }
}

// The filters' windows (latwalk_window, dilfilt_window): after a step, block Q - 1 has
// left, every other block moves up one, and block 0 starts from zero for the position that
// enters. Moving the blocks by name instead, the step loop unrolled Q times so that block
// k of step j is s[(k - j) mod Q], was slower: the window's code grew three to five times
// over (the walk of a filter of 7 columns from 14 to 66 KiB). latfiltS on 512 x 512 at
// step 2, AVX-512, cold, on the fifth Zen generation (2026-12), the median of six
// alternating runs, ms: 3 x 3 0.273 to 0.290, 5 x 5 0.282 to 0.391, 9 x 9 (two windows)
// 0.611 to 0.746.
template <typename V, int Q, int R>
MIXFILT_INLINE void blocktaps_slide(V (*s)[R])
{
#pragma GCC unroll 8
    for (int k = Q - 1; k > 0; --k)
#pragma GCC unroll 8
        for (int b = 0; b < R; ++b)
            s[k][b] = s[k - 1][b];
#pragma GCC unroll 8
    for (int b = 0; b < R; ++b)
        s[0][b] = V{};
}

// A window asks for the samples of the step windowask steps on: the lattice walk, 512 x 512
// image, cold, AVX-512, on the fifth Zen generation, the fastest of five runs, latfiltS
// 5 x 5 0.31, 0.27 and 0.29 ms asking 4, 8 and 16 steps on. It asks as far ahead for the
// output block that leaves then, into the first-level cache (prefetchrunwrite), whose
// stores would otherwise wait for each line to come from memory. Cold, AVX-512, on an
// Intel Xeon with AVX-512 (2026-12; read limit 10.7 GB/s), the median of four
// to eight runs of 30 calls of each build in turn, ms, against not asking: latfiltS at step
// 2, 256 x 256 5 x 5 0.374 to 0.321, 3 x 3 0.158 to 0.140; 512 x 512 5 x 5 1.34 to 1.05,
// 7 x 7 1.46 to 1.06, 3 x 3 0.640 to 0.580, at step 3 0.636 to 0.592; latfilt on [2 1; -1
// 2], 256 x 256 5 x 5 0.326 to 0.271, 512 x 512 3 x 3 0.669 to 0.600; dilfilt at step 2,
// 512 x 512 3 x 3 0.570 to 0.461, 5 x 5 1.07 to 1.01, 256 x 256 5 x 5 0.256 to 0.242.
// Asking 4 or 16 steps on did about as well. Warm, the median of eight runs, they cost up
// to 4 per cent (latfiltS 256 x 256 3 x 3 0.0504 against 0.0527 ms), and gained at 512 x
// 512, which the second level does not hold (5 x 5 0.777 against 0.655). Once every line of
// each run was asked for (prefetchlines) they still counted: 5 x 5 on 256 x 256 0.305 ms
// without them against 0.216, 7 x 7 on 512 x 512 1.47 against 1.11.
const int blocktaps_windowask = 8;

// A window walks a span of at most windowspan positions over all the bands of rows before
// the next span, so that a band's lines and pages stay few. Walking whole cycles, a 4096 x
// 4096 image (2048 positions a cycle at step 2) took, cold, latfiltS 4 x 4 28.9 ms against
// 17.4 in chains and dilfilt 5 x 5 20.3 against 18.7; in spans of 512 positions 20.0 and
// 15.6 (the fastest of three runs). Spans of 256: latfiltS 5 x 5 on 1024 x 1024 1.20 ms
// against 1.06 with 512, dilfilt 1.01 against 1.16; 4096 x 4096 the same within the noise.
const int64_t blocktaps_windowspan = 512;

// A window only for a result of at most windowmost samples (2 MiB of doubles). A band
// takes a few lines from each column of its span, and comes back for the next few only a
// span later: the processor's prefetchers, which follow a few runs down a page each, lose
// them, where the chains walk down their columns; once the image no longer stays in the
// caches between bands, the chains are faster. Cold, AVX-512, step 2, on an Intel Xeon with
// AVX-512 (2026-12), the fastest of two or three runs, window against chains, ms: 5 x 5 at
// 256 x 256 latfiltS 0.14 against 0.17 (latfilt 0.16 against 0.19, dilfilt the same); at
// 512 x 512 from 4 x 4 to 7 x 7 either way by up to a tenth (dilfilt 4 x 4 0.59 against
// 0.38); at 640 x 640 5 x 5 latfiltS 1.22 against 0.88, latfilt 1.16 against 0.95, dilfilt
// 0.84 against 0.75; at 1024 x 1024 2.80 against 2.52, 3.05 against 2.59, 2.56 against
// 2.09; at 4096 x 4096 75.4 against 45.9, 110 against 55, 58.5 against 37.1.
const int64_t blocktaps_windowmost = int64_t(1) << 18;

// The same for the blocks tlo .. thi-1 of a chain of T (the column reaches only those):
// all T at once when it reaches every one, else those blocks with shared loads (the
// width's shape says shared) or one block at a time, so that each block's sums stay in
// registers. c.h is then block tlo's filter column.
template <typename V, int T, int R, bool TapFirst>
MIXFILT_INLINE void blocktaps_chain(blocktaps c, int tlo, int thi, V (*s)[R])
{
    if (tlo == 0 && thi == T) {
        blocktaps_add<V, T, R, TapFirst>(c, s);
        return;
    }
    if constexpr (blockshape<V>::shared) {
        blocktaps_add<V, T, R, TapFirst, true>(c, s, tlo, thi);
    } else {
        const double* h = c.h;
#pragma GCC unroll 8
        for (int t = 0; t < T; ++t)
            if (t >= tlo && t < thi) {
                c.h = h + static_cast<ptrdiff_t>(t - tlo) * c.p;
                blocktaps_add<V, 1, R, TapFirst>(c, &s[t]);
            }
    }
}

#endif
