// The output walk of the lattice filters, one sample at a time, or for the vector levels
// of latfilt and latfiltS in chains of blocks of output rows or, for a filter of a few
// columns, in a window of such blocks (latfiltS walks with zero off-diagonal steps).
#ifndef MIXFILT_KERNELS_LATWALK_HPP
#define MIXFILT_KERNELS_LATWALK_HPP

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include "blocktaps.hpp"
#include "vecops.hpp"
#include "veclevel.hpp"

// The reduced steps of one call, columns as offsets into X's block (column * M).
struct latwalk {
    ptrdiff_t mn;           // M * N
    ptrdiff_t s11m, s12m;   // S11 and S12 reduced into 0 .. N-1, times M
    int32_t s21, s22;       // S21 and S22 reduced into 0 .. M-1
};

// R registers of W rows of one column, the first row rr (R * W <= M), each row wrapped
// to the top of the column when it passes the last. Rows are formed in 64 bits, so that
// they cannot overflow near the largest row counts.
template <typename V, int R>
MIXFILT_INLINE void latwalk_load(const double* xc, int64_t m, int64_t rr, V* v)
{
    const int64_t w = sizeof(V) / sizeof(double);
    if (rr + R * w <= m) {                              // one contiguous run
#pragma GCC unroll 8
        for (int b = 0; b < R; ++b)
            vload(&v[b], xc + rr + b * w);
        return;
    }
#pragma GCC unroll 8
    for (int b = 0; b < R; ++b) {
        int64_t rb = rr + b * w;
        if (rb >= m)
            rb -= m;
        if (rb + w <= m)
            vload(&v[b], xc + rb);
        else
            vloadwrap(&v[b], xc, rb, m);
    }
}

// The same to store R registers into an output column from row o.
template <typename V, int R>
MIXFILT_INLINE void latwalk_store(double* yc, int64_t m, int64_t o, const V* v)
{
    const int64_t w = sizeof(V) / sizeof(double);
    if (o + R * w <= m) {                               // one contiguous run
#pragma GCC unroll 8
        for (int b = 0; b < R; ++b)
            vstore(yc + o + b * w, &v[b]);
        return;
    }
#pragma GCC unroll 8
    for (int b = 0; b < R; ++b) {
        int64_t ob = o + b * w;
        if (ob >= m)
            ob -= m;
        if (ob + w <= m) {
            vstore(yc + ob, &v[b]);
        } else {
            double lanes[sizeof(V) / sizeof(double)];
            vstore(lanes, &v[b]);
            for (int64_t e = 0; e < w; ++e)
                yc[ob + e < m ? ob + e : ob + e - m] = lanes[e];
        }
    }
}

// The moves between a filter column's taps, each the shorter way round (a step of -1 is
// reduced to M - 1 rows, or (N - 1) * M, and a column whose reads do not wrap moves back by
// these), and the ranges of its first tap's row and column offset within which every tap's
// R * W rows lie in the image. Fixed for a call: worked out once, not per block (which cost
// a tenth of a 3 x 3 filter's time).
struct latwalk_bounds {
    int64_t drow, dcol;
    int64_t rowlo, rowhi, collo, colhi;
};

// The span of a filter column's P - 1 moves of d, each shorter than limit, into *span;
// false when it reaches limit or more, so that every start wraps. The product is formed
// only once it is known to be below limit: P - 1 moves of half the image's offsets pass
// 2^63 when the image has 2^33 elements or more.
inline bool latwalk_span(int64_t moves, int64_t d, int64_t limit, int64_t* span)
{
    const int64_t step = d < 0 ? -d : d;
    if (step != 0 && moves > (limit - 1) / step)
        return false;
    *span = moves * d;
    return true;
}

template <typename V, int R>
latwalk_bounds latwalk_boundsof(int32_t m, int32_t p, const latwalk& wk)
{
    latwalk_bounds bd;
    bd.drow = wk.s22 > m - wk.s22 ? static_cast<int64_t>(wk.s22) - m : wk.s22;
    bd.dcol = wk.s12m > wk.mn - wk.s12m ? static_cast<int64_t>(wk.s12m) - wk.mn : wk.s12m;
    int64_t rowspan, colspan;
    if (latwalk_span(p - 1, bd.drow, m, &rowspan)) {
        bd.rowlo = std::max<int64_t>(rowspan, 0);
        bd.rowhi = m - R * static_cast<int64_t>(sizeof(V) / sizeof(double)) + std::min<int64_t>(rowspan, 0);
    } else {
        bd.rowlo = 0, bd.rowhi = -1;
    }
    if (latwalk_span(p - 1, bd.dcol, wk.mn, &colspan)) {
        bd.collo = std::max<int64_t>(colspan, 0);
        bd.colhi = wk.mn - m + std::min<int64_t>(colspan, 0);
    } else {
        bd.collo = 0, bd.colhi = -1;
    }
    return bd;
}

// How many of the next taps, at most left, from the tap whose first row is rr of the column
// at offset cc, read their R * W rows without a wrap in between: each tap's rows lie in the
// column, below its end, and the moves drow and dcol between taps keep to the image. 0
// when this tap's rows straddle the column's end.
template <typename V, int R>
MIXFILT_INLINE int64_t latwalk_clean(int64_t m, int64_t mn, int64_t cc, int64_t rr, const latwalk_bounds& bd,
                                   int64_t left)
{
    const int64_t top = m - R * static_cast<int64_t>(sizeof(V) / sizeof(double));   // last first row
    if (rr > top)
        return 0;
    int64_t run = left;
    if (bd.drow > 0)
        run = std::min(run, rr / bd.drow + 1);
    else if (bd.drow < 0)
        run = std::min(run, (top - rr) / -bd.drow + 1);
    if (bd.dcol > 0)
        run = std::min(run, cc / bd.dcol + 1);
    else if (bd.dcol < 0)
        run = std::min(run, (mn - m - cc) / -bd.dcol + 1);
    return run;
}

// The cycles into which adding S11 cuts the N output columns: gcd(S11, N) of them, each
// of N / gcd(S11, N) positions (S11 = 0: N cycles of one column).
MIXFILT_INLINE int64_t latwalk_cycles(const latwalk& wk, int32_t m, int32_t n)
{
    return std::gcd(static_cast<int64_t>(wk.s11m / m), static_cast<int64_t>(n));
}

// A place of the image, the column offset c and row r, moved back by (S21, S11).
MIXFILT_INLINE void latwalk_back(const latwalk& wk, int32_t m, ptrdiff_t* c, int32_t* r)
{
    *c -= wk.s11m;
    if (*c < 0)
        *c += wk.mn;
    *r -= wk.s21;
    if (*r < 0)
        *r += m;
}

// The same place moved on to the next tap of its filter column, by (S22, S12).
MIXFILT_INLINE void latwalk_nexttap(const latwalk& wk, int32_t m, ptrdiff_t* c, int32_t* r)
{
    *c -= wk.s12m;
    if (*c < 0)
        *c += wk.mn;
    *r -= wk.s22;
    if (*r < 0)
        *r += m;
}

// The walk with its steps' roles traded: the chains' blocks along (S22, S12), the taps of a
// filter column along (S21, S11) (latwalk_chains' Taps).
inline latwalk latwalk_swapped(const latwalk& wk)
{
    return latwalk{wk.mn, wk.s12m, wk.s11m, wk.s22, wk.s21};
}

// One tap whose R * W rows from row rr of the column xc may wrap, loaded register by register
// and added into the blocks tlo .. thi-1, block t's tap being h[(t - tlo) * hstride].
template <typename V, int T, int R>
MIXFILT_INLINE void latwalk_wrapped(const double* xc, int32_t m, int32_t rr, const double* h, ptrdiff_t hstride,
                                    int tlo, int thi, V (*s)[R])
{
    V samples[R];
    latwalk_load<V, R>(xc, m, rr, samples);
#pragma GCC unroll 8
    for (int t = 0; t < T; ++t) {
        if (t < tlo || t >= thi)
            continue;
        V tap;
        vsplat(&tap, h[static_cast<ptrdiff_t>(t - tlo) * hstride]);
#pragma GCC unroll 8
        for (int b = 0; b < R; ++b) {
            V product = samples[b] * tap;
            s[t][b] = s[t][b] + product;
        }
    }
}

// The taps of one filter column added into the blocks tlo .. thi-1 of a chain of T blocks of
// R registers: its first tap reads the R * W rows from row rr of the column at offset cc,
// hu is block tlo's filter column. Each block gets the column's taps in order, each
// product and sum rounded to double. Most filter columns read no sample that wraps: those
// run without index corrections (blocktaps; with it, 512 x 512 image, 9 x 9 filter, AVX2,
// cold, latfiltS went from 8.9 to 11.4 GFLOP/s and latfilt from 8.6 to 10.4); the others
// through the walk that corrects each index.
template <typename V, int T, int R>
MIXFILT_INLINE void latwalk_column(const double* x, int32_t m, const double* hu, int32_t p, ptrdiff_t cc,
                                   int32_t rr, int tlo, int thi, const latwalk& wk, const latwalk_bounds& bd,
                                   V (*s)[R])
{
    const int64_t drow = bd.drow, dcol = bd.dcol;
    if (rr >= bd.rowlo && rr <= bd.rowhi && cc >= bd.collo && cc <= bd.colhi) {
        const blocktaps column = {x, cc + rr, -(dcol + drow), hu, 1, p, p};
        blocktaps_chain<V, T, R, false>(column, tlo, thi, s);
        return;
    }
    // Runs of taps between the wraps go without index corrections all the same; only a
    // tap whose rows straddle the column's end is loaded register by register
    // (vloadwrap). Against the whole column tap by tap, with a register built lane by
    // lane, 512 x 512 image, step 2, AVX-512, on the fifth Zen generation, where two of
    // every eight blocks of a column come here: warm, the fastest of five runs, latfiltS
    // 3 x 3 0.180 to 0.165 ms, the other filters of 3 x 3 to 9 x 9 within 2 per cent;
    // cold, latfiltS 5 x 5 0.44 to 0.39 ms and latfilt 9 x 9 0.90 to 0.83 in one run,
    // within the noise in another.
    // With at most four registers a tap, a column that wraps goes tap by tap instead: a run
    // between wraps is short there, and starting one costs more than loading its taps
    // register by register. Cold, AVX-512, chains of 6 x 4, on the fifth Zen generation,
    // the median of 30 calls of each build called in turn: 9 x 9 latfilt on [1 1; -1 1]
    // 0.81 to 0.76 ms, latfiltS at step 2 0.70 to 0.65, 17 x 17 2.47 to 2.24 and 1.90 to
    // 1.80; AVX2 (then in chains of 2 x 4) the same within 1 per cent.
    for (int32_t l = 0; l < p;) {
        const int64_t run = R > 4 ? latwalk_clean<V, R>(m, wk.mn, cc, rr, bd, p - l) : 0;
        if (run > 0) {
            const blocktaps column = {x, cc + rr, -(dcol + drow), hu + l, 1, p, run};
            blocktaps_chain<V, T, R, false>(column, tlo, thi, s);
        } else {
            latwalk_wrapped<V, T, R>(x + cc, m, rr, hu + l, p, tlo, thi, s);
        }
        // A run's moves at once: the last may leave the image by less than one move,
        // which one correction brings back.
        const int64_t moves = run > 0 ? run : 1;
        l += static_cast<int32_t>(moves);
        cc -= moves * dcol;
        cc = cc < 0 ? cc + wk.mn : cc >= wk.mn ? cc - wk.mn : cc;
        const int64_t row = rr - moves * drow;
        rr = static_cast<int32_t>(row < 0 ? row + m : row >= m ? row - m : row);
    }
}

// The same for a chain whose blocks lie along the taps' own step (latwalk_chains' Taps):
// block t is block 0 moved t taps on, by (S22, S12), so that its tap l of a filter column
// reads what block 0's virtual tap l - t reads. The walk goes over block 0's virtual taps
// v = 1 - tn .. P-1 of the column, from row rr of the column at offset cc (those of v = 1 -
// tn), loads each tap's samples once and adds them into every block t for which v + t is a
// tap, hk being the filter column: each block gets the column's taps upward.
template <typename V, int T, int R>
MIXFILT_INLINE void latwalk_tapcolumn(const double* x, int32_t m, const double* hk, int32_t p, ptrdiff_t cc,
                                      int32_t rr, int tn, const latwalk& wk, V (*s)[R])
{
    const int64_t w = sizeof(V) / sizeof(double);
    for (int32_t v = 1 - tn; v < p; ++v) {
        const int tlo = v < 0 ? -v : 0;
        const int64_t last = static_cast<int64_t>(p) - v;  // can pass INT32_MAX (v < 0)
        const int thi = last < tn ? static_cast<int>(last) : tn;
        const double* hv = hk + v + tlo;            // block tlo's tap
        if (rr + R * w <= m) {
            const blocktaps tap = {x, cc + rr, 0, hv, 1, 1, 1};
            blocktaps_chain<V, T, R, false>(tap, tlo, thi, s);
        } else {
            latwalk_wrapped<V, T, R>(x + cc, m, rr, hv, 1, tlo, thi, s);
        }
        latwalk_nexttap(wk, m, &cc, &rr);
    }
}

// A chain of tn <= T output blocks of R registers: block t holds the R * W samples of
// output column yc[t] from row o[t] on, and is block 0 moved t times by (S21, S11). Filter
// column k of block t therefore reads what filter column k - t of block 0 reads: the walk
// goes over the virtual filter columns u = -(tn-1) .. Q-1 of block 0, starting at the
// column offset cu and row ru of u's first tap, loads each tap's samples once, and adds
// them into every block t for which k = u + t is a filter column. Each block gets its
// taps in the scalar walk's order (k, then p, both upward), each product and sum rounded
// to double; the T * R sums are independent, so their adds overlap.
template <typename V, int T, int R, bool Taps = false>
MIXFILT_INLINE void latwalk_chain(const double* x, int32_t m, const double* h, int32_t p, int32_t q,
                                  ptrdiff_t cu, int32_t ru, int tn, const latwalk& wk,
                                  double* const* yc, const int32_t* o, const latwalk_bounds& bd)
{
    V s[T][R] = {};
    ptrdiff_t c = cu;
    int32_t r = ru;
    if constexpr (Taps) {
        // Blocks along the taps' step: each filter column in turn, from block 0's virtual
        // tap 1 - tn (cu, ru).
        (void)bd;
        for (int32_t k = 0; k < q; ++k) {
            latwalk_tapcolumn<V, T, R>(x, m, h + static_cast<ptrdiff_t>(k) * p, p, c, r, tn, wk, s);
            latwalk_back(wk, m, &c, &r);
        }
    } else {
        for (int32_t u = 1 - tn; u < q; ++u) {
            // The blocks for which u + t is in 0 .. Q-1; Q - u can pass INT32_MAX (u < 0).
            const int tlo = u < 0 ? -u : 0;
            const int64_t last = static_cast<int64_t>(q) - u;
            const int thi = last < tn ? static_cast<int>(last) : tn;
            latwalk_column<V, T, R>(x, m, h + static_cast<ptrdiff_t>(u + tlo) * p, p, c, r, tlo, thi, wk, bd, s);
            latwalk_back(wk, m, &c, &r);
        }
    }
#pragma GCC unroll 8
    for (int t = 0; t < T; ++t)
        if (t < tn)
            latwalk_store<V, R>(yc[t], m, o[t], s[t]);
}

// latwalk_lastblock: the rows below the last whole block of R * W rows, when they are more
// than a register's W, go as one more block that ends at the column's end and so covers
// some rows again; fewer go in blocks of W rows, and the rows below the last of those as one
// more such block that ends at the column's end, in place of one at a time through the
// module's scalar walk. A sample gets the same operations wherever its block starts, so
// the rows covered again are stored again with the values they hold. Cold, on the fifth
// Zen generation, the median of 24 calls of each build called in turn, ms: AVX-512, 500 x
// 500, latfilt on [1 1; -1 1] / latfiltS at step 2, 9 x 9 0.90 / 0.85 to 0.67 / 0.64, 5 x 5
// 0.46 / 0.32 to 0.36 / 0.23, 3 x 3 0.34 / 0.26 to 0.29 / 0.20; 100 x 100 9 x 9 0.109 /
// 0.105 to 0.076 / 0.086; AVX2, 500 x 500, 5 x 5 0.57 / 0.58 to 0.49 / 0.48; where no such
// rows are left or one register of them (512 x 512; 1000 x 1000 at AVX-512), within 2 per
// cent. Where the width's shape says wholelast, the chains take even a register's rows or
// fewer as one more whole block (blockshape).

// A filter of a few columns walked by a window along the output columns of one cycle (the
// columns reached from output column first by adding S11), a band of rows at a time. The
// output column at position a of the cycle (column first + a * S11) holds the rows
// i + a * S21 of a band i, and its filter column k reads what filter column 0 of position
// a - k reads. So each step takes the taps of filter column 0 of one position, the
// positions going downward, into a window of Q blocks of R registers: block k gets them as
// its filter column k, block 0 being the position that enters and block Q - 1 the one that
// leaves, complete, to be stored. Each output gets its filter columns upward, as in the
// scalar walk, and every step fills every block, where a chain of T blocks leaves empty the
// slots of the T + Q - 1 virtual columns that miss some of its blocks (half of them at 5 x
// 5 in chains of six). The walk over positions lo .. hi-1 starts Q - 1 positions past the
// last and ends at the first; the blocks that enter before the first and leave past the last
// are not stored.
// A position's rows move with the position itself: the position a cycle on is the same
// output column, not the same rows.
//
// The band of rows of the step blocktaps_windowask steps on is asked for and, when a
// filter column's taps move across columns, the band of each of its other taps; so is the
// output block that leaves that many steps on (blocktaps_windowask). A cycle's steps move
// by S11 columns and its taps by S12, so the first taps of the steps nearby leave most of
// the other taps' columns unasked (at S11 = 2 and S12 = 1, the odd tap offsets). latfilt
// on [k 1; -1 k], cold, AVX-512, on an Intel Xeon with AVX-512 (2026-12), medians of eight
// runs of each build in turn against asking for the first and last taps only, ms: 512 x
// 512, 5 x 5 at k = 2 1.15 to 0.84; 256 x 256, 5 x 5 at k = 3 0.222 to 0.190, k = 4 0.237
// to 0.208, k = 1 and 2 and 3 x 3 the same within 6 per cent; in six runs, 512 x 512 7 x 7
// at k = 3 2.60 to 1.42. Warm at 256 x 256, whose image stays in the second level, they
// cost 5 to 9 per cent, and a tall filter (33 x 5 on 512 x 512 at k = 2) lost 7 per cent
// cold. Asking for fewer, the taps whose columns the steps before had not read, was slower
// (512 x 512 5 x 5 at k = 2 0.76 against 0.69 ms).
//
// Up to count bands of R * W rows from row i on, while they fit, of the positions lo .. hi-1
// of the cycle; returns the row after the last. Added: each block enters holding the sums
// that Y holds for its position, in place of +0.0 (latwalk_bandpasses' second window).
template <typename V, int Q, int R, bool Added = false>
MIXFILT_INLINE int64_t latwalk_bands(const double* x, int32_t m, int32_t n, const double* h, int32_t p,
                                     int64_t first, int64_t lo, int64_t hi, int32_t c0, int32_t r0,
                                     const latwalk& wk, const latwalk_bounds& bd, int64_t i, int64_t count,
                                     double* y)
{
    const int64_t w = sizeof(V) / sizeof(double), rows = m, cols = n;
    const int64_t s11 = wk.s11m / m, s21 = wk.s21;
    const int64_t enter = hi - 1, leave = hi + Q - 2;                // the positions of step 0
    const int64_t jenter = (first + enter * s11) % cols, jleave = (first + leave % cols * s11) % cols;
    for (; i + R * w <= rows && count > 0; i += R * w, --count) {
        V s[Q][R] = {};
        // The first tap of the step (c, r), of the asked step (ca, ra), and the output block
        // that leaves (row o of the column at yo).
        ptrdiff_t c = static_cast<ptrdiff_t>((c0 + jenter) % cols) * m;
        int32_t r = static_cast<int32_t>((r0 + i + enter % rows * s21) % rows);
        ptrdiff_t ca = c, yo = static_cast<ptrdiff_t>(jleave) * m;
        int32_t ra = r, o = static_cast<int32_t>((i + leave % rows * s21) % rows);
        ptrdiff_t ya = yo;
        int32_t oa = o;
        for (int k = 0; k < blocktaps_windowask; ++k)
            latwalk_back(wk, m, &ca, &ra), latwalk_back(wk, m, &ya, &oa);
        ptrdiff_t ye = static_cast<ptrdiff_t>((first + enter * s11) % cols) * m;
        int32_t oe = static_cast<int32_t>((i + enter % rows * s21) % rows);
        for (int64_t done = leave; done >= lo; --done) {
            if constexpr (Added) {
                latwalk_load<V, R>(y + ye, m, oe, s[0]);
                latwalk_back(wk, m, &ye, &oe);
            }
            if (ra + R * w <= rows)
                prefetchrun(x + ca + ra, R * w);
            if (bd.dcol != 0) {
                ptrdiff_t cl = ca;
                int32_t rl = ra;
                for (int32_t l = 1; l < p; ++l) {
                    latwalk_nexttap(wk, m, &cl, &rl);
                    if (rl + R * w <= rows)
                        prefetchrun(x + cl + rl, R * w);
                }
            }
            if (oa + R * w <= rows)
                prefetchrunwrite(y + ya + oa, R * w);
            latwalk_column<V, Q, R>(x, m, h, p, c, r, 0, Q, wk, bd, s);
            if (done < hi)
                latwalk_store<V, R>(y + yo, m, o, s[Q - 1]);
            blocktaps_slide<V, Q, R>(s);
            latwalk_back(wk, m, &c, &r);
            latwalk_back(wk, m, &ca, &ra);
            latwalk_back(wk, m, &yo, &o);
            latwalk_back(wk, m, &ya, &oa);
        }
    }
    return i;
}

// The bands of latwalk_bands for a filter of Q + Q2 columns: the first Q columns by the
// window of Q, then, band by band, the other Q2 by a window of Q2 that starts each output
// block from the sums left in Y (Q2 = 0: none). Filter column Q + k of a position reads
// what column k of the position Q places before it reads, so the second window is the
// first's walk moved back Q positions.
template <typename V, int Q, int Q2, int R>
MIXFILT_INLINE int64_t latwalk_bandpasses(const double* x, int32_t m, int32_t n, const double* h, int32_t p,
                                          int64_t first, int64_t lo, int64_t hi, int32_t c0, int32_t r0,
                                          const latwalk& wk, const latwalk_bounds& bd, int64_t i, int64_t count,
                                          double* y)
{
    if constexpr (Q2 == 0) {
        return latwalk_bands<V, Q, R>(x, m, n, h, p, first, lo, hi, c0, r0, wk, bd, i, count, y);
    } else {
        const int64_t w = sizeof(V) / sizeof(double);
        const int32_t c2 = static_cast<int32_t>(((c0 - Q * (wk.s11m / m)) % n + n) % n);
        const int32_t r2 = static_cast<int32_t>(((r0 - Q * static_cast<int64_t>(wk.s21)) % m + m) % m);
        for (; i + R * w <= m && count > 0; i += R * w, --count) {
            latwalk_bands<V, Q, R>(x, m, n, h, p, first, lo, hi, c0, r0, wk, bd, i, 1, y);
            latwalk_bands<V, Q2, R, true>(x, m, n, h + static_cast<ptrdiff_t>(Q) * p, p, first, lo, hi, c2, r2, wk,
                                          bd, i, 1, y);
        }
        return i;
    }
}

// Every output sample of a filter of Q columns through the window, a span of positions of
// each cycle at a time (blocktaps_windowspan): bands of R * W rows, then of W rows, then the
// last rows one at a time through sample(cs, rs).
//
// When the taps of a filter column move across image columns (Across and S12 not 0), every
// cycle reads most of the image: the cycles then go through each band together, so that
// the band's lines, read from memory by the first, are still in the caches for the others.
// Cycle by cycle, each cycle read the image again. latfilt with L = [k 1; -1 k], cold,
// AVX-512, on an AMD EPYC of the fifth Zen generation (2026-12), the fastest of three
// alternating runs, ms: 512 x 512 at k = 2, 5 x 5 0.50 to 0.42, 7 x 7 0.81 to 0.60; 256 x
// 256 at k = 4, 5 x 5 0.125 to 0.122. latfiltS, whose cycles read apart, walks as before
// (5 x 5 on 256 x 256, warm, 0.0505 against 0.0498 ms).
template <typename V, int Q, int Q2, int R, bool Across, typename Sample>
MIXFILT_INLINE void latwalk_window(const double* x, int32_t m, int32_t n, const double* h, int32_t p,
                                   int32_t c0, int32_t r0, const latwalk& wk, Sample sample, double* y)
{
    const int64_t w = sizeof(V) / sizeof(double), rows = m, cols = n;
    const int64_t s11 = wk.s11m / m, s21 = wk.s21;
    const int64_t cycles = latwalk_cycles(wk, m, n), length = n / cycles;
    // The cycles walked together, and how many bands each walks in its turn.
    const int64_t together = Across && wk.s12m != 0 ? cycles : 1;
    const int64_t turn = together > 1 ? 1 : INT64_MAX;
    const latwalk_bounds bdR = latwalk_boundsof<V, R>(m, p, wk), bd1 = latwalk_boundsof<V, 1>(m, p, wk);
    for (int64_t group = 0; group < cycles; group += together)
        for (int64_t lo = 0; lo < length; lo += blocktaps_windowspan) {
            const int64_t hi = length - lo > blocktaps_windowspan ? lo + blocktaps_windowspan : length;
            int64_t i = 0, next = 0;
            for (; i + R * w <= rows; i = next)
                for (int64_t first = group; first < group + together; ++first)
                    next = latwalk_bandpasses<V, Q, Q2, R>(x, m, n, h, p, first, lo, hi, c0, r0, wk, bdR, i, turn, y);
            if (i > 0 && rows - i > w) {            // the last rows (latwalk_lastblock)
                for (int64_t first = group; first < group + together; ++first)
                    latwalk_bandpasses<V, Q, Q2, R>(x, m, n, h, p, first, lo, hi, c0, r0, wk, bdR, rows - R * w, 1, y);
                i = rows;
            }
            for (; i + w <= rows; i = next)
                for (int64_t first = group; first < group + together; ++first)
                    next = latwalk_bandpasses<V, Q, Q2, 1>(x, m, n, h, p, first, lo, hi, c0, r0, wk, bd1, i, turn, y);
            if (i > 0 && i < rows) {
                for (int64_t first = group; first < group + together; ++first)
                    latwalk_bandpasses<V, Q, Q2, 1>(x, m, n, h, p, first, lo, hi, c0, r0, wk, bd1, rows - w, 1, y);
                i = rows;
            }
            if (i == rows)
                continue;
            for (int64_t first = group; first < group + together; ++first) {
                // Position a: column j, rows moved by shift.
                int64_t j = (first + lo % cols * s11) % cols, shift = lo % rows * s21 % rows;
                for (int64_t a = lo; a < hi; ++a) {
                    const ptrdiff_t cs = static_cast<ptrdiff_t>((c0 + j) % cols) * m;
                    for (int64_t e = i; e < rows; ++e) {
                        const int64_t row = (e + shift) % rows;
                        y[j * m + row] = sample(cs, static_cast<int32_t>((r0 + row) % rows));
                    }
                    j = (j + s11) % cols;
                    shift = (shift + s21) % rows;
                }
            }
        }
}

// The walk's shapes at a width (blockshape): the window (of each column count), the narrow
// chains, the narrow filters' chains on large images (apart) and the chains. Each is
// compiled as a function of its own for each width (latwalk_width), so that the compiler's
// choices for one cannot move with another's code: with every shape inlined into one
// function, a change to the window's loop made the chains' 9 x 9 walk 8 to 11 per cent
// slower. Compiled apart (AVX-512, 512 x 512, cold, on the fifth Zen generation), they ran
// as before within 3 per cent, latfilt 7 x 7 0.56 to 0.47 ms.
enum class walkshape { window, narrow, apart, mid, chains };
template <typename V>
struct latwalk_width;

// The window for a filter of q columns when the width's shape walks it so (blockshape: more
// than narrowq and at most windowq columns, or narrowq columns on cycles of at least
// narrowlength positions), or two windows one after the other (more than windowq and at
// most splitq columns, taps in one image column); false when it does not.
template <typename V, int Q, bool Across, typename Sample>
MIXFILT_INLINE bool latwalk_windowed(const double* x, int32_t m, int32_t n, const double* h, int32_t p,
                                     int32_t q, int32_t c0, int32_t r0, const latwalk& wk, Sample sample,
                                     double* y)
{
    using shape = blockshape<V>;
    if constexpr (Q > shape::narrowq || (Q == shape::narrowq && shape::narrowwindowR > 0)) {
        if (q != Q)
            return latwalk_windowed<V, Q - 1, Across>(x, m, n, h, p, q, c0, r0, wk, sample, y);
        if constexpr (Q > shape::windowq)
            if (wk.s12m != 0)
                return false;
        if constexpr (Q == shape::narrowq)
            if (n / latwalk_cycles(wk, m, n) < shape::narrowlength)
                return false;
        latwalk_width<V>::template walk<walkshape::window, Q, Across>(x, m, n, h, p, q, c0, r0, wk, sample, y);
        return true;
    } else {
        (void)x, (void)m, (void)n, (void)h, (void)p, (void)q, (void)c0, (void)r0, (void)wk, (void)sample, (void)y;
        return false;
    }
}

// The inverse of k modulo a cycle's length (k and length coprime; 0 for a length of 1),
// by the extended Euclidean algorithm.
inline int64_t latwalk_inverse(int64_t k, int64_t length)
{
    int64_t r0 = length, r1 = k % length, t0 = 0, t1 = 1;
    while (r1 != 0) {
        const int64_t quotient = r0 / r1, r = r0 - quotient * r1, t = t0 - quotient * t1;
        r0 = r1, r1 = r, t0 = t1, t1 = t;
    }
    return t0 < 0 ? t0 + length : t0 % length;
}

// Whether the chains go cycle by cycle (below): where no two cycles' chains read the same
// image columns, or, as S11 is 0 or 1, the order by columns is that order.
template <bool Across>
MIXFILT_INLINE bool latwalk_bycycle(const latwalk& wk, int32_t m, int32_t p)
{
    return !Across || wk.s12m == 0 || p == 1 || wk.s11m / m <= 1;
}

// The order by columns (latwalk_chains) goes band by band of rows when a chain's image
// columns hold more than bandbytes over the image's height: the chains of the other cycles
// and places that read the same columns then find them in the second-level cache, where
// over the whole height the columns of one chain had left it before the next came. A
// chain of T output columns reads about (T + Q - 1) |S11| + P |S12| image columns, each
// step taken the shorter way round. latfilt with L = [k 1; -1 k] on 4096 x 4096, cold,
// AVX-512, on an Intel Xeon with AVX-512 (2026-12), whose second level holds 2 MiB, bands of
// 1024 rows against the whole height, two runs each, ms: 17 x 17 at k = 3 266 / 275
// against 477 / 479, k = 4 284 / 303 against 496 / 494, k = 2 266 / 269 against 398 / 313;
// 9 x 9 at k = 4 103 / 106 against 135 / 145, k = 3 105 / 106 against 117 / 119; 5 x 5 at k
// = 4 57 / 59 against 71 / 62. Where the columns hold less they lost: 3 x 3 at k = 2 to 4
// (0.6 to 1.1 MiB) 37 to 45 against 29 to 33 ms, 9 x 9 at k = 2 (1.2 MiB) the same. Bands of
// 512 rows gained less (17 x 17 at k = 4 288 / 295 ms), and lost more at 5 x 5.
const int64_t latwalk_bandrows = 1024;
const int64_t latwalk_bandbytes = int64_t(5) << 18;

// The rows of each band for chains of T columns of blocks of the given rows: the image's
// height when it needs no bands, else equal bands of at most bandrows, each a whole number
// of blocks.
template <int T>
int64_t latwalk_band(const latwalk& wk, int32_t m, int32_t n, int32_t p, int32_t q, int64_t block)
{
    const int64_t s11 = wk.s11m / m, s12 = wk.s12m / m;
    const int64_t d11 = std::min<int64_t>(s11, n - s11), d12 = std::min<int64_t>(s12, n - s12);
    const int64_t columns = (T + static_cast<int64_t>(q) - 1) * d11 + p * d12;   // below 2^63: d <= N / 2
    if (m <= latwalk_bandrows || columns <= latwalk_bandbytes / (m * static_cast<int64_t>(sizeof(double))))
        return m;
    const int64_t bands = (m + latwalk_bandrows - 1) / latwalk_bandrows;
    const int64_t band = (m + bands - 1) / bands;
    return (band + block - 1) / block * block;
}

// A chain of a filter of at most outq columns whose taps keep to one image column (S12 = 0)
// asks for the lines of its own output blocks outahead blocks ahead, into the first-level
// cache (prefetchrunwrite), at AVX2 and AVX-512 (the levels measured): its stores would
// otherwise wait for each line to come from memory. latfiltS, cold, on an Intel Xeon with
// AVX-512 (2026-12; read limit 12 GB/s), each point's builds in turn,
// five or six runs, medians against not asking, ms: AVX-512, 4096 x 4096, 5 x 5 at steps 2
// / 3 / 4 59.4 / 60.2 / 58.2 to 51.2 / 51.0 / 50.8, 3 x 3 at steps 1 / 2 / 3 28.7 / 37.0 /
// 37.9 to 27.4 / 29.7 / 34.4; AVX2 5 x 5 on 4096 x 4096 63.8 to 56.9, on 1024 x 1024 4.35
// to 4.10; AVX-512 on 1024 x 1024 and 256 x 256 the same within the noise. One, two and
// eight blocks ahead gained less than four. Not for 9 x 9 (91.2 to 108.6 at step 3), nor
// for latfilt on [k 1; -1 k], whose taps cross columns (5 x 5 on 4096 x 4096 45.4 to 49.3,
// 3 x 3 the same).
const int64_t latwalk_outahead = 4;
const int32_t latwalk_outq = 5;

// Every output sample, in chains of up to T output columns: the columns fall into
// gcd(S11, N) cycles under adding S11, each cut into chains of T consecutive ones (with
// S11 = 0, N cycles of one column). In column t of a chain the output rows are those of
// column 0 moved down t * S21, so each column is covered once: blocks of R * W rows, then
// of W rows, then the last rows one at a time through sample(cs, rs), the module's scalar
// walk of the sample whose first tap reads row rs of the column at offset cs.
//
// The chains go cycle by cycle, or, when the taps of a filter column move across image columns
// (S12 not 0) so that chains of other places and cycles read the same columns, in the order of
// their first output columns: a column that several of them read is then read from memory once,
// while the caches hold it, not once per pass of a cycle over the image (up to min(P, S11)
// times; a cycle passes S11 / gcd(S11, N) times). latfilt with L = [k 1; -1 k], cold, AVX-512,
// on an Intel Xeon with AVX-512 (2026-12), the fastest of two runs, ms: 4096 x 4096, 9 x 9 at
// k = 4 269 to 116, k = 3 125 to 100, k = 2 106 to 90; 3 x 3 at k = 4 35.5 to 30.0, k = 3 38.6
// to 29.7, k = 2 32.4 to 27.9; 1024 x 1024, 3 x 3 at k = 4 2.04 to 1.86, 9 x 9 at k = 3 5.56 to
// 5.24; 256 x 256, 3 x 3 at k = 3 0.140 to 0.107. Chains that share no column (latfiltS) keep
// the order of their cycles: in the order of their first columns they were the same or up to a
// tenth slower.
template <typename V, int T, int R, bool Across, bool Whole, bool Taps, typename Sample>
MIXFILT_INLINE void latwalk_chains(const double* x, int32_t m, int32_t n, const double* h, int32_t p,
                                   int32_t q, int32_t c0, int32_t r0, const latwalk& wk, Sample sample,
                                   double* y)
{
    // The chains' own steps: along (S21, S11), or with Taps along (S22, S12), the filter's
    // columns and rows then trading places in the chains' geometry.
    const latwalk cw = Taps ? latwalk_swapped(wk) : wk;
    const int32_t pc = Taps ? q : p, qc = Taps ? p : q;
    const int64_t w = sizeof(V) / sizeof(double), rows = m;
    const int64_t s11 = cw.s11m / m, s21 = cw.s21;
    const int64_t cycles = latwalk_cycles(cw, m, n), length = n / cycles;
    const latwalk_bounds bdR = latwalk_boundsof<V, R>(m, p, wk), bd1 = latwalk_boundsof<V, 1>(m, p, wk);
    const bool askout = sizeof(V) >= 32 && wk.s12m == 0 && q <= latwalk_outq;
    // The chain of cycle first from position a on, over the rows from .. to-1 (whole blocks;
    // to = M: the rows below them too), which asks for the rows of the next one, of cycle
    // nfirst from position nat on, when there is one (more). Inlined into both
    // orders: called, it would lose the width's instructions; with the orders' state live
    // across it, a 256 x 256 image with a 3 x 3 filter took a sixth longer, warm.
    const auto chain = [&](int64_t first, int64_t a, bool more, int64_t nfirst, int64_t nat, int64_t from,
                           int64_t to) __attribute__((always_inline)) {
        const int tn = static_cast<int>(length - a < T ? length - a : T);
        double* yc[T] = {};
        ptrdiff_t cs[T] = {};                       // offset of the column of each column's first tap
        for (int t = 0; t < tn; ++t) {
            const int64_t j = (first + (a + t) * s11) % n;
            yc[t] = y + j * m;
            cs[t] = static_cast<ptrdiff_t>((c0 + j) % n) * m;
        }
        // The first tap of virtual filter column 1 - tn of block 0: tn - 1 moves back.
        const ptrdiff_t cu = static_cast<ptrdiff_t>((c0 + (first + (a + tn - 1) * s11)) % n) * m;
        // The first output row of each block (o) and the row of block 0's first tap (ru)
        // at row i of the walk, moved down with it: a division per block cost as much
        // as the taps of a 3 x 3 filter.
        int32_t o[T];
        for (int t = 0; t < tn; ++t)
            o[t] = static_cast<int32_t>(t * s21 % rows);
        int32_t ru = static_cast<int32_t>((r0 + (tn - 1) * s21) % rows);
        const auto down = [&](int64_t by) {         // by <= rows
            for (int t = 0; t < tn; ++t)
                o[t] = static_cast<int32_t>(o[t] + by < rows ? o[t] + by : o[t] + by - rows);
            ru = static_cast<int32_t>(ru + by < rows ? ru + by : ru + by - rows);
        };
        // The next chain reads as many image columns that this one did not as it has output
        // columns, which it would start cold, the processor's prefetcher starting over at each
        // column: the first-tap columns of its output columns when each filter column reads one
        // image column (S12 = 0), else among those and the last-tap columns (which ones depends on
        // the signs of the steps). The rows of each of its blocks there are asked for a chain
        // ahead. latfiltS, 512 x 512 image, cold, on the fifth Zen generation, against asking for
        // them in chains of one column only: 9 x 9 at AVX-512 (chains of four) 1.02 to 1.11 ms down
        // to 0.71 to 0.76, at AVX2 (two) 1.88 to 1.52, at SSE2 (three) 3.32 to 2.83; AVX-512 3 x 3
        // 0.26 to 0.20 ms, 17 x 17 2.35 to 1.95. Chains of one column (AVX2's filters of at most
        // five columns) on the first generation, against not asking: 3 x 3 0.63 to 0.57 ms, 5 x 5
        // 1.29 to 1.19 ms, larger filters unchanged. The last-tap columns too, latfilt with L =
        // [1 1; -1 1] at AVX-512: 3 x 3 0.40 to 0.22 ms, 5 x 5 0.45 to 0.35, 9 x 9 0.83 to 0.75,
        // 17 x 17 2.78 to 2.52.
        ptrdiff_t askcol[2 * T];                    // column offset, and row moved from block 0's
        int64_t askrow[2 * T];
        int na = 0;
        if (more) {
            const int64_t s12 = cw.s12m / m;
            const int64_t lastcol = (pc - 1) % n * s12 % n, lastrow = (pc - 1) % rows * cw.s22 % rows;
            for (int64_t t = 0; t < T && nat + t < length; ++t) {
                const int64_t col = (c0 + (nfirst + (nat + t) * s11) % n) % n;
                const int64_t row = t * s21 % rows;
                askcol[na] = static_cast<ptrdiff_t>(col) * m;
                askrow[na++] = row;
                if (s12 != 0) {
                    askcol[na] = static_cast<ptrdiff_t>((col - lastcol + n) % n) * m;
                    askrow[na++] = (row - lastrow + rows) % rows;
                }
            }
        }
        down(from);
        int64_t i = from;
        for (; i + R * w <= to; i += R * w) {
            for (int k = 0; k < na; ++k) {
                int64_t row = r0 + askrow[k] + i;   // below 3 * M: no division per block
                row = row < rows ? row : row - rows;
                row = row < rows ? row : row - rows;
                if (row + R * w <= rows)
                    prefetchrunnear(x + askcol[k] + row, R * w);
            }
            if (askout)
                for (int t = 0; t < tn; ++t)
                    if (o[t] + (latwalk_outahead + 1) * R * w <= rows)
                        prefetchrunwrite(yc[t] + o[t] + latwalk_outahead * R * w, R * w);
            latwalk_chain<V, T, R, Taps>(x, m, h, p, q, cu, ru, tn, wk, yc, o, bdR);
            down(R * w);
        }
        if (to < rows)
            return;
        if (i > 0 && rows - i > (Whole ? 0 : w)) {  // the last rows (latwalk_lastblock)
            down(rows - (i + R * w - rows));
            latwalk_chain<V, T, R, Taps>(x, m, h, p, q, cu, ru, tn, wk, yc, o, bdR);
            i = rows;
        }
        for (; i + w <= rows; i += w) {
            latwalk_chain<V, T, 1, Taps>(x, m, h, p, q, cu, ru, tn, wk, yc, o, bd1);
            down(w);
        }
        if (i > 0 && i < rows) {
            down(rows - (i + w - rows));
            latwalk_chain<V, T, 1, Taps>(x, m, h, p, q, cu, ru, tn, wk, yc, o, bd1);
            i = rows;
        }
        for (; i < rows; ++i)
            for (int t = 0; t < tn; ++t) {
                const int64_t row = (i + t * s21) % rows;
                yc[t][row] = sample(cs[t], static_cast<int32_t>((r0 + row) % rows));
            }
    };
    // Cycle by cycle; the same order as by columns where S11 is 0 or 1.
    if (latwalk_bycycle<Across>(cw, m, pc)) {
        for (int64_t first = 0; first < cycles; ++first)
            for (int64_t a = 0; a < length; a += T) {
                const bool last = a + T >= length;
                chain(first, a, !last || first + 1 < cycles, last ? first + 1 : first, last ? 0 : a + T, 0,
                      rows);
            }
        return;
    }
    if constexpr (Across) {
        // By columns: output column first + g * o is position o * K^-1 modulo L of cycle first
        // (g = gcd(S11, N), K = S11 / g, L = N / g); the positions where chains start, in the
        // order of o, each for every cycle in turn; band by band of rows where the chains'
        // columns need it (latwalk_band).
        const int64_t inverse = latwalk_inverse(s11 / cycles, length);
        const auto on = [&](int64_t at) {               // positions below L <= 2^31: no overflow
            return at + inverse >= length ? at + inverse - length : at + inverse;
        };
        const int64_t band = latwalk_band<T>(cw, m, n, pc, qc, R * w);
        for (int64_t from = 0; from < rows; from += band) {
            const int64_t to = rows - from > band ? from + band : rows;
            for (int64_t o = 0, at = 0; o < length;) {
                int64_t no = o + 1, nat = on(at);
                while (no < length && nat % T != 0)
                    ++no, nat = on(nat);
                for (int64_t first = 0; first < cycles; ++first) {
                    const bool last = first + 1 == cycles;
                    chain(first, at, !last || no < length, last ? 0 : first + 1, last ? nat : at, from, to);
                }
                o = no, at = nat;
            }
        }
    }
}

// One shape of the walk at width V (Q: the window's column count, or the two windows' together;
// Taps: the apart chains along the taps' step).
template <typename V, walkshape Shape, int Q, bool Across, bool Taps, typename Sample>
MIXFILT_INLINE void latwalk_shape(const double* x, int32_t m, int32_t n, const double* h, int32_t p,
                                  int32_t q, int32_t c0, int32_t r0, const latwalk& wk, Sample sample,
                                  double* y)
{
    using shape = blockshape<V>;
    if constexpr (Shape == walkshape::window) {
        const int R = Q > shape::narrowq ? shape::windowR : shape::narrowwindowR;
        if constexpr (Q > shape::windowq)
            latwalk_window<V, (Q + 1) / 2, Q / 2, R, Across>(x, m, n, h, p, c0, r0, wk, sample, y);
        else
            latwalk_window<V, Q, 0, R, Across>(x, m, n, h, p, c0, r0, wk, sample, y);
    } else if constexpr (Shape == walkshape::narrow) {
        latwalk_chains<V, shape::narrowT, shape::narrowR, Across, false, false>(x, m, n, h, p, q, c0, r0, wk, sample, y);
    } else if constexpr (Shape == walkshape::apart) {
        latwalk_chains<V, shape::apartT, shape::apartR, Across, false, Taps>(x, m, n, h, p, q, c0, r0, wk, sample, y);
    } else if constexpr (Shape == walkshape::mid) {
        latwalk_chains<V, shape::midT, shape::midR, Across, shape::wholelast, false>(x, m, n, h, p, q, c0, r0, wk,
                                                                                       sample, y);
    } else {
        latwalk_chains<V, shape::T, shape::R, Across, shape::wholelast, false>(x, m, n, h, p, q, c0, r0, wk, sample,
                                                                                 y);
    }
}

// latwalk_shape for each width, with the width's instructions.
#if defined(MIXFILT_VECTOR_AVX)
template <>
struct latwalk_width<vec8> {
    template <walkshape Shape, int Q, bool Across, bool Taps = false, typename Sample>
    __attribute__((target("avx512f"), noinline)) static void walk(const double* x, int32_t m, int32_t n,
                                                                   const double* h, int32_t p, int32_t q,
                                                                   int32_t c0, int32_t r0, const latwalk& wk,
                                                                   Sample sample, double* y)
    {
        latwalk_shape<vec8, Shape, Q, Across, Taps>(x, m, n, h, p, q, c0, r0, wk, sample, y);
    }
};
template <>
struct latwalk_width<vec4> {
    template <walkshape Shape, int Q, bool Across, bool Taps = false, typename Sample>
    __attribute__((target("avx2"), noinline)) static void walk(const double* x, int32_t m, int32_t n,
                                                                const double* h, int32_t p, int32_t q,
                                                                int32_t c0, int32_t r0, const latwalk& wk,
                                                                Sample sample, double* y)
    {
        latwalk_shape<vec4, Shape, Q, Across, Taps>(x, m, n, h, p, q, c0, r0, wk, sample, y);
    }
};
#endif
#if defined(MIXFILT_VECTOR)
template <>
struct latwalk_width<vec2> {
    template <walkshape Shape, int Q, bool Across, bool Taps = false, typename Sample>
    __attribute__((noinline)) static void walk(const double* x, int32_t m, int32_t n, const double* h,
                                               int32_t p, int32_t q, int32_t c0, int32_t r0,
                                               const latwalk& wk, Sample sample, double* y)
    {
        latwalk_shape<vec2, Shape, Q, Across, Taps>(x, m, n, h, p, q, c0, r0, wk, sample, y);
    }
};
#endif

// Whether latfilt's filter of two to narrowq rows and two or more columns goes in the apart
// chains along the taps' step (latwalk_chains' Taps), in place of the narrow chains of one
// column in the order of their columns: where its taps move by one column (S12 = 1) and its
// filter columns by two (|S11| = 2, the shorter way round). The chains then go cycle by cycle
// along adjacent output columns, each tap's samples serving up to three blocks, and the T + P
// - 1 image columns of one filter column overlap the next's by T + P - 3. latfilt on [2 1; -1
// 2], AVX-512, cold, on the fifth Zen generation (2026-12), medians of five to eight
// alternating runs, ms, against the narrow chains: 3 x 3 on 1024 x 1024 1.126 to 0.914, 1.205
// to 1.006, 1.206 to 0.887, 1.192 to 0.988, but 1.197 to 1.409 and 1.295 to 1.360 in two runs
// whose fastest calls were 1.121 to 0.923 and 1.060 to 0.903; on 1032 x 1024 1.074 to 0.784 and
// 1.210 to 0.915; on 4096 x 4096 22.5 to 17.7, 20.4 to 17.4 and 21.8 to 19.2; 2 x 2 on 1024 x
// 1024 0.991 to 0.909 and 0.843 to 0.689, on 1032 x 1024 1.030 to 0.722. Not at larger steps,
// where the columns overlap less: at k = 3, 3 x 3 on 1024 x 1024 1.258 to 1.181, 1.308 to
// 1.202 and 1.381 to 1.195 but 1.357 to 1.522 and 1.342 to 1.469, on 4096 x 4096 23.1 to 24.7
// and 22.5 to 16.9; at k = 4, 2 x 2 0.733 to 0.982; 3 x 3 at k = 6 1.384 to 1.688 and at k = 8
// 1.435 to 1.799. Nor 5 x 5 in the mid chains along the taps (at k = 2 2.194 to 2.391) or 9 x
// 9 in the chains (warm, at k = 3 3.484 to 3.692).
template <typename V>
bool latwalk_alongtaps(const latwalk& wk, int32_t m, int32_t n, int32_t p, int32_t q)
{
    using shape = blockshape<V>;
    if constexpr (shape::apartT > 0) {
        const int64_t s11 = wk.s11m / m, d11 = std::min<int64_t>(s11, n - s11);
        return wk.s12m == m && d11 == 2 && p >= 2 && p <= shape::narrowq && q >= 2 && wk.mn > blocktaps_windowmost;
    } else {
        (void)wk, (void)m, (void)n, (void)p, (void)q;
        return false;
    }
}

// The shape for the width and the filter's column count (and, for the narrow filters and
// those of a few columns, the image's size, and the chains' order: blockshape's apartT and
// midT; for filters of a few rows, the steps: latwalk_alongtaps).
template <typename V, bool Across, typename Sample>
void latwalk_shaped(const double* x, int32_t m, int32_t n, const double* h, int32_t p, int32_t q,
                    int32_t c0, int32_t r0, const latwalk& wk, Sample sample, double* y)
{
    using shape = blockshape<V>;
    using width = latwalk_width<V>;
    if (wk.mn <= blocktaps_windowmost &&
        latwalk_windowed<V, shape::splitq, Across>(x, m, n, h, p, q, c0, r0, wk, sample, y))
        return;
    if constexpr (Across && shape::apartT > 0) {
        if (latwalk_alongtaps<V>(wk, m, n, p, q)) {
            width::template walk<walkshape::apart, 0, Across, true>(x, m, n, h, p, q, c0, r0, wk, sample, y);
            return;
        }
    }
    if constexpr (shape::narrowq > 0) {
        if (q <= shape::narrowq) {
            if constexpr (shape::apartT > 0) {
                if (q > 1 && wk.mn > blocktaps_windowmost && latwalk_bycycle<Across>(wk, m, p)) {
                    width::template walk<walkshape::apart, 0, Across>(x, m, n, h, p, q, c0, r0, wk, sample, y);
                    return;
                }
            }
            width::template walk<walkshape::narrow, 0, Across>(x, m, n, h, p, q, c0, r0, wk, sample, y);
            return;
        }
    }
    if constexpr (shape::midT > 0) {
        if (blocktaps_mid<V>(q) && wk.mn > blocktaps_windowmost) {
            width::template walk<walkshape::mid, 0, Across>(x, m, n, h, p, q, c0, r0, wk, sample, y);
            return;
        }
    }
    width::template walk<walkshape::chains, 0, Across>(x, m, n, h, p, q, c0, r0, wk, sample, y);
}

// The scalar level: every output sample through sample(cs, rs), written once each in
// storage order; each next output row starts one row down, each next column one right.
template <typename Sample>
inline void latwalk_scalar(int32_t m, int32_t n, int32_t c0, int32_t r0, const latwalk& wk, Sample sample,
                           double* y)
{
    ptrdiff_t cs = static_cast<ptrdiff_t>(c0) * m;      // start column of output column j
    for (int32_t j = 0; j < n; ++j) {
        int32_t rs = r0;                                // start row of output row i
        for (int32_t i = 0; i < m; ++i) {
            *y++ = sample(cs, rs);
            if (++rs == m)
                rs = 0;
        }
        cs += m;
        if (cs == wk.mn)
            cs = 0;
    }
}

// Every output sample of the call at the given vector level; sample(cs, rs) is the
// module's scalar walk of one sample. A filter without taps makes every sample +0.0 and
// is not walked: the work is the taps times the output, whatever the filter's shape.
// Across: the module's filter columns can move across image columns (S12 not 0, latfilt);
// without it (latfiltS) the walk is compiled with the cycle order only, which the order by
// columns, inlined beside it, slowed by 5 to 7 per cent (9 x 9, cold, 1024 x 1024 and 4096 x
// 4096).
template <bool Across, typename Sample>
void latwalk_run(veclevel level, const double* x, int32_t m, int32_t n, const double* h, int32_t p,
                 int32_t q, int32_t c0, int32_t r0, const latwalk& wk, Sample sample, double* y)
{
    if (p == 0 || q == 0)
        std::fill_n(y, wk.mn, 0.0);
    else if (level == vec_scalar)
        latwalk_scalar(m, n, c0, r0, wk, sample, y);
#if defined(MIXFILT_VECTOR_AVX)
    else if (level == vec_avx512)
        latwalk_shaped<vec8, Across>(x, m, n, h, p, q, c0, r0, wk, sample, y);
    else if (level == vec_avx2)
        latwalk_shaped<vec4, Across>(x, m, n, h, p, q, c0, r0, wk, sample, y);
#endif
#if defined(MIXFILT_VECTOR)
    else
        latwalk_shaped<vec2, Across>(x, m, n, h, p, q, c0, r0, wk, sample, y);
#else
    (void)x, (void)h, (void)p, (void)q;
#endif
}

#endif
