// dilfilt: valid-region 2-D convolution with a filter dilated by an integer step.
#include "dilfilt.hpp"

#include <algorithm>

#include "blocktaps.hpp"
#include "fparith.hpp"
#include "vecops.hpp"

// count - taps * step + 1 into *out, or 0 when the dilated extent taps * step exceeds
// count; false when the count would be 2^63 (count 2^63 - 1 and no taps). The product is
// formed only once it is known to be at most count, so it cannot overflow.
static bool dilfilt_count(int64_t count, int64_t taps, int32_t step, int64_t* out)
{
    if (taps > count / step) {
        *out = 0;
        return true;
    }
    const int64_t rest = count - taps * step;
    if (rest == INT64_MAX)
        return false;
    *out = rest + 1;
    return true;
}

// Both entries are converted before either is judged; *plan is written only on success.
// Preconditions: m, n, p, q >= 0.
latstatus dilfilt_setup(const double lambda[4], int64_t m, int64_t n, int64_t p, int64_t q,
                        dilfilt_plan* plan)
{
    dilfilt_plan w;
    if (!latstep(lambda[0], &w.s11) || !latstep(lambda[3], &w.s22))
        return lat_badstep;
    if (w.s11 < 1 || w.s22 < 1)
        return lat_smallstep;
    if (!dilfilt_count(m, p, w.s22, &w.my) ||          // S22 moves rows
        !dilfilt_count(n, q, w.s11, &w.ny))             // S11 moves columns
        return lat_toolarge;
    *plan = w;
    return lat_ok;
}

namespace {

// One output sample: the taps from H's last stored element back, the first reading X at xq.
inline double dilfilt_sample(const double* x, const double* h, int64_t p, int64_t q, int64_t xq,
                             int64_t rowstep, int64_t colstep)
{
    accum s = 0;
    for (int64_t k = q - 1; k >= 0; --k) {
        const double* hq = h + k * p;
        int64_t xp = xq;                                // offset of the tap (P-1, k) in X
        for (int64_t l = p - 1; l >= 0; --l) {
            s = madd(s, hq[l], x[xp]);
            xp += rowstep;                              // down S22 rows
        }
        xq += colstep;                                  // right S11 columns
    }
    return static_cast<double>(s);
}

// A chain of tn <= T output blocks of R registers, rows i0 .. i0 + R*W - 1 of the output
// columns j, j + S11, ..., j + (tn-1)*S11 (yo: their row 0), the first tap of block 0
// reading X at xq + i0 (xq: its row 0).
// Filter column k of block t reads what filter column k - t of block 0 reads, so the walk
// goes over block 0's virtual filter columns Q-1 down to 1 - tn, loads each tap's samples
// once and adds them into every block t for which k = v + t is a filter column. Each block
// gets the taps of the scalar loop in its order (k, then p, both downward), each product
// and sum rounded to double; the T * R sums are independent, so their adds overlap.
template <typename V, int T, int R>
MIXFILT_INLINE void dilfilt_chain(const double* x, const double* h, int64_t p, int64_t q, int64_t xq,
                                  int64_t i0, int64_t rowstep, int64_t colstep, int tn, double* const* yo)
{
    const int64_t w = sizeof(V) / sizeof(double);
    V s[T][R] = {};
    xq += i0;
    for (int64_t v = q - 1; v > -tn; --v) {
        // The blocks for which v + t is in 0 .. Q-1; taps from the column's last, downward.
        const int tlo = v < 0 ? static_cast<int>(-v) : 0;
        const int thi = q - v < tn ? static_cast<int>(q - v) : tn;
        const blocktaps column = {x, xq, rowstep, h + (v + tlo) * p + (p - 1), -1, p, p};
        blocktaps_chain<V, T, R, true>(column, tlo, thi, s);
        xq += colstep;
    }
#pragma GCC unroll 8
    for (int t = 0; t < T; ++t)
        if (t < tn)
#pragma GCC unroll 8
            for (int b = 0; b < R; ++b)
                vstore(yo[t] + i0 + b * w, &s[t][b]);
}

// A filter of a few columns, walked by a window along the output columns of one residue
// modulo S11 (positions a = 0 .. count-1, columns c + a * S11), a band of rows at a time.
// The e-th filter column of position a in the scalar loop's order (filter column Q-1-e)
// reads image column position a + e, so each step takes the taps of one image column into
// a window of Q blocks of R registers: block e gets them as its e-th filter column, block
// 0 being the position that enters and block Q-1 the one that leaves, complete, to be
// stored. Every step fills every block, where a chain leaves empty the slots of its
// virtual columns that miss some of its blocks. Over positions lo .. hi-1 the first Q-1
// steps also fill blocks of positions before lo, and the last Q-1 blocks of positions from
// hi on, neither stored; every image column read is one that some output of the residue
// reads. xc: the first tap of position 0, row 0; yc: position 0's output column. Bands of
// R * W rows from row i on, while they fit; returns the row after the last.
template <typename V, int Q, int R>
MIXFILT_INLINE int64_t dilfilt_bands(const double* x, const double* h, int64_t p, int64_t my, int64_t lo,
                                     int64_t hi, int64_t xc, int64_t rowstep, int64_t colstep, int64_t ystep,
                                     int64_t i, double* yc)
{
    const int64_t w = sizeof(V) / sizeof(double), end = hi + Q - 1;
    for (; i + R * w <= my; i += R * w) {
        V s[Q][R] = {};
        int64_t xq = xc + lo * colstep + i;             // the first tap of the step
        for (int64_t e = lo; e < end; ++e) {
            // The rows new to this band, those of the last tap, and the output block that
            // leaves, blocktaps_windowask steps on. The output block goes to the second level,
            // not the first as in the lattice window: cold, AVX-512, on an Intel Xeon with
            // AVX-512 (2026-12), step 2, two sets of six runs of each build in turn, ms:
            // 256 x 256 5 x 5 0.184 to 0.158 and 0.200 to 0.198, at step 4 0.185 to 0.160 and
            // 0.217 to 0.173; 512 x 512 5 x 5 0.763 to 0.614 and 0.794 to 0.703; 3 x 3 0.132 to
            // 0.111 and 0.095 to 0.093, on 512 x 512 0.423 to 0.409; warm, 256 x 256 5 x 5 0.087
            // to 0.091. The lattice window was slower so (latfiltS 5 x 5 on 256 x 256 0.166
            // against 0.180).
            if (e + blocktaps_windowask < end)
                prefetchrun(x + xq + blocktaps_windowask * colstep + (p - 1) * rowstep, R * w);
            const int64_t leaves = e - (Q - 1) + blocktaps_windowask;     // its position
            if (leaves >= lo && leaves < hi)
                prefetchlines<1, 2>(yc + leaves * ystep + i, R * w);
            const blocktaps column = {x, xq, rowstep, h + (Q - 1) * p + (p - 1), -1, -p, p};
            blocktaps_add<V, Q, R, true>(column, s);
            if (e >= lo + Q - 1) {
                double* yo = yc + (e - (Q - 1)) * ystep + i;
#pragma GCC unroll 8
                for (int b = 0; b < R; ++b)
                    vstore(yo + b * w, &s[Q - 1][b]);
            }
            blocktaps_slide<V, Q, R>(s);
            xq += colstep;
        }
    }
    return i;
}

// Every output sample of a filter of q columns through the window when Q, counting down to
// Lo, reaches q, a span of positions at a time (blocktaps_windowspan): bands of R * W rows,
// then of W rows, then the last rows one at a time. A filter of narrowq columns goes
// through it only when each residue has at least narrowlength positions (blockshape).
// False when q is not in Lo .. Q, or it does not go through.
template <typename V, int Q, int Lo>
MIXFILT_INLINE bool dilfilt_window(const double* x, int64_t m, const double* h, int64_t p, int64_t q,
                                   int64_t my, int64_t ny, int64_t first, int64_t rowstep, int64_t s11,
                                   double* y)
{
    if constexpr (Q >= Lo && Lo > 0) {
        if (q != Q)
            return dilfilt_window<V, Q - 1, Lo>(x, m, h, p, q, my, ny, first, rowstep, s11, y);
        const int R = Q > blockshape<V>::narrowq ? blockshape<V>::windowR : blockshape<V>::narrowwindowR;
        if (Q <= blockshape<V>::narrowq && ny / s11 < blockshape<V>::narrowlength)
            return false;
        const int64_t w = sizeof(V) / sizeof(double), colstep = s11 * m, ystep = s11 * my;
        for (int64_t c = 0; c < s11 && c < ny; ++c) {
            const int64_t count = (ny - 1 - c) / s11 + 1;
            const int64_t xc = first + c * m;
            double* yc = y + c * my;
            for (int64_t lo = 0; lo < count; lo += blocktaps_windowspan) {
                const int64_t hi = count - lo > blocktaps_windowspan ? lo + blocktaps_windowspan : count;
                int64_t i = dilfilt_bands<V, Q, R>(x, h, p, my, lo, hi, xc, rowstep, colstep, ystep, 0, yc);
                if (my - i > w && i > 0)                // one more band, ending at the column's end
                    i = dilfilt_bands<V, Q, R>(x, h, p, my, lo, hi, xc, rowstep, colstep, ystep, my - R * w, yc);
                i = dilfilt_bands<V, Q, 1>(x, h, p, my, lo, hi, xc, rowstep, colstep, ystep, i, yc);
                if (i < my && i > 0)
                    i = dilfilt_bands<V, Q, 1>(x, h, p, my, lo, hi, xc, rowstep, colstep, ystep, my - w, yc);
                for (; i < my; ++i)
                    for (int64_t a = lo; a < hi; ++a)
                        yc[a * ystep + i] = dilfilt_sample(x, h, p, q, xc + i + a * colstep, rowstep, colstep);
            }
        }
        return true;
    } else {
        (void)x, (void)m, (void)h, (void)p, (void)q, (void)my, (void)ny, (void)first, (void)rowstep, (void)s11, (void)y;
        return false;
    }
}

// The output columns in chains of up to T, S11 apart: those of each residue modulo S11
// in order, cut into chains of T consecutive ones. In each chain, blocks of R * W rows,
// then of W rows, then the scalar loop for the last rows. The width's shape by default
// (blockshape: dilT x dilR).
template <typename V, int T = blockshape<V>::dilT, int R = blockshape<V>::dilR>
MIXFILT_INLINE void dilfilt_chains(const double* x, int64_t m, const double* h, int64_t p, int64_t q,
                                   int64_t my, int64_t ny, int64_t first, int64_t rowstep,
                                   int64_t s11, double* y)
{
    const int64_t w = sizeof(V) / sizeof(double), colstep = s11 * m;
    for (int64_t c = 0; c < s11 && c < ny; ++c)
        for (int64_t j = c; j < ny; j += T * s11) {
            const int64_t left = (ny - 1 - j) / s11 + 1;    // columns of this residue from j on
            const int tn = static_cast<int>(left < T ? left : T);
            double* yo[T] = {};
            for (int t = 0; t < tn; ++t)
                yo[t] = y + (j + t * s11) * my;
            const int64_t xq = first + j * m;           // block 0's first tap, row 0
            // A narrow filter's chain is short, and the next one starts on image columns
            // that no chain has read, which the processor's prefetcher finds anew one at a
            // time: the first-tap rows of each block are asked for there a chain ahead
            // (the next chain's last columns, those it does not share with this one), for
            // filters of up to dilaskq columns (blockshape).
            int64_t ask = 0;                            // offset of the first of them, row 0
            int askn = 0;
            if (q <= blockshape<V>::dilaskq) {
                int64_t jn = j + T * s11;
                if (jn >= ny)
                    jn = c + 1 < s11 && c + 1 < ny ? c + 1 : -1;
                if (jn >= 0) {
                    const int64_t nleft = (ny - 1 - jn) / s11 + 1;
                    askn = static_cast<int>(nleft < T ? nleft : T);
                    ask = first + jn * m + (q - 1) * colstep;
                }
            }
            int64_t i = 0;
            for (; i + R * w <= my; i += R * w) {
                for (int k = 0; k < askn; ++k)
                    prefetchrunnear(x + ask + k * colstep + i, R * w);
                dilfilt_chain<V, T, R>(x, h, p, q, xq, i, rowstep, colstep, tn, yo);
            }
            // The rows below the last whole block: more than a register of them as one more
            // block that ends at the column's end, fewer as one more register that ends there
            // (the window does the same with its bands). The rows covered twice get the same
            // operations, so the same bits. Cold, the fifth Zen generation, the median of 20
            // calls each, interleaved with two copies of one register at a time and then the
            // scalar loop, AVX-512: 9 x 9 at step 2 on 512 x 512 0.61 against 0.71 ms, on 1024
            // x 1024 3.38 against 3.50 and 3.58; 5 x 5 on 500 x 500 0.41 / 0.43 against 0.59 /
            // 0.60, on 250 x 250 0.116 against 0.171; 3 x 3 on 1024 x 1024 0.71 against 0.74;
            // AVX2, 9 x 9 on 512 x 512 1.46 against 1.53.
            if (my - i > w && i > 0) {
                dilfilt_chain<V, T, R>(x, h, p, q, xq, my - R * w, rowstep, colstep, tn, yo);
                i = my;
            }
            for (; i + w <= my; i += w)
                dilfilt_chain<V, T, 1>(x, h, p, q, xq, i, rowstep, colstep, tn, yo);
            if (i < my && i > 0) {
                dilfilt_chain<V, T, 1>(x, h, p, q, xq, my - w, rowstep, colstep, tn, yo);
                i = my;
            }
            for (; i < my; ++i)
                for (int t = 0; t < tn; ++t)
                    yo[t][i] = dilfilt_sample(x, h, p, q, first + i + (j + t * s11) * m, rowstep, colstep);
        }
}

// The shape of the walk at each width: blockshape.
#if defined(MIXFILT_VECTOR_AVX)
__attribute__((target("avx2"))) void dilfilt_avx2(const double* x, int64_t m, const double* h, int64_t p,
                                                  int64_t q, int64_t my, int64_t ny, int64_t first,
                                                  int64_t rowstep, int64_t s11, double* y)
{
    dilfilt_chains<vec4>(x, m, h, p, q, my, ny, first, rowstep, s11, y);
}

// The window in a function of its own: compiled into the chains' function, it made 9 x 9
// a third slower (1024 x 1024, cold, 2.7 to 3.6 ms).
__attribute__((target("avx512f"), noinline)) bool dilfilt_window512(const double* x, int64_t m,
                                                                   const double* h, int64_t p, int64_t q,
                                                                   int64_t my, int64_t ny, int64_t first,
                                                                   int64_t rowstep, int64_t s11, double* y)
{
    using shape = blockshape<vec8>;
    return dilfilt_window<vec8, shape::dilwindowq, shape::dilwindowlo>(x, m, h, p, q, my, ny, first, rowstep,
                                                                       s11, y);
}

// The chains of filters of a few columns (blockshape's midT) in a function of their own too,
// so that the other chains keep their code.
__attribute__((target("avx512f"), noinline)) void dilfilt_mid512(const double* x, int64_t m, const double* h,
                                                                 int64_t p, int64_t q, int64_t my, int64_t ny,
                                                                 int64_t first, int64_t rowstep, int64_t s11,
                                                                 double* y)
{
    using shape = blockshape<vec8>;
    dilfilt_chains<vec8, shape::midT, shape::midR>(x, m, h, p, q, my, ny, first, rowstep, s11, y);
}

__attribute__((target("avx512f"))) void dilfilt_avx512(const double* x, int64_t m, const double* h,
                                                       int64_t p, int64_t q, int64_t my, int64_t ny,
                                                       int64_t first, int64_t rowstep, int64_t s11,
                                                       double* y)
{
    if (my * ny <= blocktaps_windowmost && dilfilt_window512(x, m, h, p, q, my, ny, first, rowstep, s11, y))
        return;
    if (blocktaps_mid<vec8>(q))
        dilfilt_mid512(x, m, h, p, q, my, ny, first, rowstep, s11, y);
    else
        dilfilt_chains<vec8>(x, m, h, p, q, my, ny, first, rowstep, s11, y);
}
#endif

}  // namespace

// Y[i, j] = sum over q = Q-1 .. 0, p = P-1 .. 0 of
//   H[p, q] * X[i + S22*(P - p) - 1, j + S11*(Q - q) - 1]
//
// Preconditions: plan from dilfilt_setup with these sizes; x holds M*N doubles, h P*Q,
// y My*Ny (any of them may be null when it holds nothing), so My*Ny is an element count. Every read lies inside X:
// the last row read is (My - 1) + S22*P - 1 <= M - 1, and likewise for columns.
void dilfilt_at(veclevel level, const double* x, int64_t m, int64_t n, const double* h, int64_t p,
                int64_t q, const dilfilt_plan* plan, double* y)
{
    (void)n;                                            // the column count enters through plan->ny
    const int64_t my = plan->my, ny = plan->ny;
    if (my == 0 || ny == 0)
        return;
    if (p == 0 || q == 0) {                             // no taps: every sample is +0.0, unwalked
        std::fill_n(y, my * ny, 0.0);
        return;
    }
    const int64_t rowstep = plan->s22;
    const int64_t colstep = static_cast<int64_t>(plan->s11) * m;
    // The first tap, H[P-1, Q-1], reads X[i + S22 - 1, j + S11 - 1].
    const int64_t first = (rowstep - 1) + (colstep - m);

    const unsigned short saved = extended_begin();
    if (level == vec_scalar) {
        double* yo = y;                                 // written once each, in storage order
        for (int64_t j = 0; j < ny; ++j)
            for (int64_t i = 0; i < my; ++i)
                *yo++ = dilfilt_sample(x, h, p, q, first + i + j * m, rowstep, colstep);
    }
#if defined(MIXFILT_VECTOR_AVX)
    else if (level == vec_avx512)
        dilfilt_avx512(x, m, h, p, q, my, ny, first, rowstep, plan->s11, y);
    else if (level == vec_avx2)
        dilfilt_avx2(x, m, h, p, q, my, ny, first, rowstep, plan->s11, y);
#endif
#if defined(MIXFILT_VECTOR)
    else
        dilfilt_chains<vec2>(x, m, h, p, q, my, ny, first, rowstep, plan->s11, y);
#endif
    extended_end(saved);
}

void dilfilt(const double* x, int64_t m, int64_t n, const double* h, int64_t p, int64_t q,
             const dilfilt_plan* plan, double* y)
{
    dilfilt_at(veclevel_best(), x, m, n, h, p, q, plan, y);
}
