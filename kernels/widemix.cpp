// widemix: Y = X' * A(ROWS, :) or X' * A(ROWS, COLS), reading A in place.
#include "widemix.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include "fparith.hpp"
#include "linesweep.hpp"
#include "vecops.hpp"

namespace {

// The column of A that output column c reads: coltable(c), or c itself without a table.
template <bool Table, typename Index>
MIXFILT_INLINE const double* widemix_column(const double* a, Index m, const Index* coltable, Index c)
{
    return a + (Table ? coltable[c] : c) * m;
}

// Lane e's output column in the block after the one of kw columns at j (j <= L): the same
// lane a block on, or the last column where that block is short or there is none.
template <typename Index>
MIXFILT_INLINE Index widemix_nextcol(Index l, Index j, int kw, int e)
{
    return l - j > static_cast<Index>(kw + e) ? j + kw + e : l - 1;
}

// The columns of A of the block of kw output columns at j (l - j >= kw), of the next block
// and of the one after it (widemix_nextcol).
template <bool Table, typename Index>
MIXFILT_INLINE void widemix_blockcols(const double* a, Index m, const Index* coltable, Index l, Index j, int kw,
                                      const double** column, const double** next, const double** after)
{
    for (int e = 0; e < kw; ++e) {
        column[e] = widemix_column<Table>(a, m, coltable, j + e);
        next[e] = widemix_column<Table>(a, m, coltable, widemix_nextcol(l, j, kw, e));
        after[e] = widemix_column<Table>(a, m, coltable, widemix_nextcol(l, j + kw, kw, e));
    }
}

// Y(j) for the output columns j .. of the L, whose columns of A are coltable(j) (or j when
// there is no table): each element's terms in ROWS order. With at least one row, every
// column offset c * M is below M * N, the element count of an A that exists, so it fits
// any Index. The vector levels hold the elements of Y of a block of K * W columns in K
// registers across all of ROWS; every element gets the operations of the scalar loop.
// Returns the first column left for a narrower block. Table: there is a column table.
//
// The reads jump about within the block's columns. Blocks of four or eight columns in one
// AVX2 or AVX-512 register were measured slower than two, for a 4000 x 4000 A with 1000
// rows: 5.4 and 5.2 ms against 3.9 ms. Four columns in two registers of two are faster: each
// step's fixed work (its row, its asks) serves twice the gathers, and the two sums do not
// wait for each other. 1000 rows in random order, A 4000 x 4000 in 4 KiB pages, cold, on
// an AMD EPYC of the fifth Zen generation (2026-12), the fastest and median of five runs:
// all columns 6.98 / 8.22 ms against 5.21 / 6.56, 1000 columns 2.82 / 3.00 against 2.36 /
// 2.73; four registers of two, 5.45 / 6.23 and 2.80 / 3.15.
//
// Asks: which lines are asked for ahead, from what ROWS is (below); each kind is a loop of
// its own (widemix_asks).
enum class rowasks { few, ordered, random };

template <typename V, int K, bool Table, rowasks Asks, typename Index>
MIXFILT_INLINE Index widemix_blocks(const double* a, Index m, const Index* rowtable, Index r,
                                    const Index* coltable, Index l, const double* x, double* y, Index j)
{
    const int w = static_cast<int>(sizeof(V) / sizeof(double)), kw = K * w;
    for (; l - j >= static_cast<Index>(kw); j += kw) {
        // The reads follow ROWS. When it meets most lines of a column, an ascending one
        // reads the block's columns in storage order, and the line of the row as far ahead
        // is asked for at every row, going on into the next block's (with 1000 of 4000
        // rows: 1.8 ns an element, against 2.1 asking at every fourth and 2.2 for the
        // sweep); any other jumps about beyond what the processor foresees, and while one
        // block is formed all lines of the next one are asked for in order, and its own
        // rows' lines a few entries ahead of the gathers (askown). When ROWS meets few
        // lines, the lines of its rows in the next block are asked for, into the
        // second-level cache: with 200 of 4000 rows, cold, on the fifth Zen generation,
        // 1.88 / 1.88 ms against 2.01 / 1.94 into the first, though 0.48 / 0.38 against
        // 0.42 / 0.35 through 1000 columns. The next block is the same number of columns
        // on, or the last column.
        //
        // Through a column table the columns lie anywhere in A, and the sweep of a block's
        // columns waits at each page for its address translation: a line of each page of
        // the block after the next is asked for (askpages). Spread over the block's rows,
        // those asks took 1000 of 4000 columns and 1000 rows in random order, A in 4 KiB
        // pages, cold, the fifth Zen generation as above, the fastest and median of seven
        // runs, from 2.10 / 2.39 ms to 1.65 / 1.79 at AVX2, 1.90 / 2.32 to 1.62 / 1.93 at
        // AVX-512. Asked at once at the block's start they do as well or better: for an
        // ascending ROWS, in kernels_bench, cold, 18 runs of each build in turn at AVX-512
        // and AVX2, 1.05 to 1.47 ms (median 1.26) against 1.11 to 1.60 (1.39), four runs the
        // other way; for ROWS in random order in the 32-bit builds (which have no sorted
        // chunks), six runs, medians 1.50 / 1.42 ms at AVX2 / AVX-512 against 1.51 / 1.46,
        // and 1000 x 4000 with 500 rows and 300 or 100 columns 2 to 8 per cent faster, cold
        // and warm. Without a table the columns follow one another in memory, and asking
        // cost 12 per cent (all columns, 5.00 / 5.21 ms against 5.66 / 6.05). An ascending
        // ROWS asks only where pagesinorder() holds (see askpages).
        const double* column[K * sizeof(V) / sizeof(double)];
        const double* next[K * sizeof(V) / sizeof(double)];
        const double* after[K * sizeof(V) / sizeof(double)];
        widemix_blockcols<Table>(a, m, coltable, l, j, kw, column, next, after);
        if constexpr (Table && Asks != rowasks::few)
            if (Asks == rowasks::random || pagesinorder())
                askpages(after, kw, static_cast<int64_t>(m));
        V sum[K];
        for (int c = 0; c < K; ++c)
            vload(&sum[c], y + j + c * w);
        linesweep sweep(next, kw, static_cast<int64_t>(m), static_cast<int64_t>(r), !Table);
        for (Index k = 0; k < r; ++k) {
            const Index row = rowtable[k];
            if constexpr (Asks == rowasks::few)
                for (int e = 0; e < kw; ++e)
                    prefetchline(next[e] + row);
            else if constexpr (Asks == rowasks::ordered)
                askahead(column, kw, next, kw, static_cast<int64_t>(k), static_cast<int64_t>(r), aheadentries,
                         [=](int64_t e) { return rowtable[e]; });
            else {
                sweep.step();
                askown(column, kw, static_cast<int64_t>(k), static_cast<int64_t>(r),
                       [=](int64_t e) { return rowtable[e]; });
            }
            V xk;
            vsplat(&xk, x[k]);
            for (int c = 0; c < K; ++c) {
                V terms;
                for (int e = 0; e < w; ++e)
                    terms[e] = column[c * w + e][row];
                V product = terms * xk;
                sum[c] = sum[c] + product;
            }
        }
        for (int c = 0; c < K; ++c)
            vstore(y + j + c * w, &sum[c]);
    }
    return j;
}

// Blocks of two registers, then of one, from column j on, with the given asks.
template <typename V, bool Table, rowasks Asks, typename Index>
MIXFILT_INLINE Index widemix_twoone(const double* a, Index m, const Index* rowtable, Index r,
                                    const Index* coltable, Index l, const double* x, double* y, Index j)
{
    j = widemix_blocks<V, 2, Table, Asks>(a, m, rowtable, r, coltable, l, x, y, j);
    return widemix_blocks<V, 1, Table, Asks>(a, m, rowtable, r, coltable, l, x, y, j);
}

// The blocks with the asks that ROWS calls for, each kind of asks built as a loop of its
// own, so that none is tested at every row. A 4000 x 4000 A in 4 KiB pages, cold, the fifth
// Zen generation, the median of 16 to 20 calls each, interleaved with the loop that tested
// them: 1000 rows in random order 4.81 against 5.02 and 5.09 ms (two copies of before) at
// AVX-512; through 1000 columns as well 1.36 against 1.43 and 1.58 at AVX-512, 1.76
// against 2.12 and 2.19 at AVX2; 200 rows 1.71 to 1.87 against 1.82 to 1.89 in three runs;
// 1000 ascending rows the same. Warm, 1000 x 4000 with 500 rows and 100 columns 0.034
// against 0.041 and 0.044 ms, 64 x 256 with 32 rows and 16 columns 0.28 against 0.41 us.
template <typename V, bool Table, typename Index>
MIXFILT_INLINE Index widemix_asks(const double* a, Index m, const Index* rowtable, Index r,
                                  const Index* coltable, Index l, const double* x, double* y, Index j,
                                  bool whole, bool ordered)
{
    if (!whole)
        return widemix_twoone<V, Table, rowasks::few>(a, m, rowtable, r, coltable, l, x, y, j);
    if (ordered)
        return widemix_twoone<V, Table, rowasks::ordered>(a, m, rowtable, r, coltable, l, x, y, j);
    return widemix_twoone<V, Table, rowasks::random>(a, m, rowtable, r, coltable, l, x, y, j);
}

// A ROWS in random order that meets most lines of a column is read faster in storage order,
// as an ascending one is, and the sums need the terms in ROWS order only. In the 64-bit
// builds, through a column table or without one, ROWS then goes in chunks of sortchunk
// entries, each chunk sorted in the row table by row, each entry its row times 2^10 plus
// its place in the chunk. A block of four columns reads a chunk's rows in that order,
// asking ahead as for an ascending ROWS, into a buffer at their places, and adds the
// buffer's terms in ROWS order while it reads the next chunk (widemix_sorted). 4000 x 4000
// A in 4 KiB pages, 1000 rows in random order and 1000 columns, cold, the fifth Zen
// generation, the median of 16 to 24 calls each, interleaved with reading in ROWS order
// (four runs): 0.98, 0.93, 1.24, 1.25 ms against 1.13, 1.13, 1.75, 1.45; 1000 x 4000 with
// 500 rows and 300 columns the same cold and warm. Without a column table the columns
// follow one another, and on the fifth Zen generation the sweep of the next block's lines
// in ROWS order (widemix_blocks) read them faster: all 4000 columns 4.47, 4.68, 4.47 ms
// sorted against 4.16, 4.35, 4.12 in three runs. On an Intel Xeon with AVX-512 the sorted
// chunks read as fast as an ascending ROWS: in kernels_bench, cold, six runs of each build
// in turn with the read limit at 12.3 GB/s (2026-12-15), the median at AVX2 / AVX-512
// 9.50 / 9.71 ms against 13.9 / 13.9 in 4 KiB pages and 8.52 / 8.49 against 10.9 / 11.0 in
// 2 MiB pages, an ascending ROWS 8.8 to 9.9 minutes later: 7 per cent lost on the one
// machine against 30 gained on the other, so both sort. Through a table, as in random
// order, a line of each page of the block after the next is asked for, all at the block's
// start where pagesinorder() holds (see askpages; without a table the block's columns
// follow the last, and are not asked for so, see widemix_blocks): in kernels_bench, cold,
// each build in turn, 1.53 to 1.72 ms against 1.74 to 2.08 in six runs, where spreading the
// asks over the block's entries (as widemix_blocks once did) gave 1.55 to 1.85 in the same
// runs and 1.47 to 1.94 (median 1.58) against 1.65 to 2.09 (1.80) in eight earlier ones,
// and in 2 MiB pages 1.44 to 1.61 against 1.56 to 2.27; spread, it made 1000 x 4000 with
// 500 rows and 300 columns 10 to 15 per cent slower, warm and cold, where asked at once
// they cost nothing there. An ascending ROWS through a table lost with them spread (1.38 to
// 1.62 ms, median 1.43, against 1.31 to 1.57, 1.35) and asks at once as well
// (widemix_blocks).
const int sortchunk = 1024;
const int sortshift = 10;                               // sortchunk = 2^sortshift

// Whether the chunks pay for their sorts: the 64-bit builds, rows below 2^53, ROWS in
// random order meeting most lines, and sortpays for a chunk.
template <typename Index>
bool sortchunks(Index m, Index r, Index l, bool whole, bool ordered)
{
    if (sizeof(Index) != 8 || !whole || ordered || static_cast<uint64_t>(m) > (uint64_t(1) << 53))
        return false;
    return sortpays(std::min<uint64_t>(static_cast<uint64_t>(r), sortchunk), static_cast<uint64_t>(m),
                    static_cast<uint64_t>(l));
}

// Sorts each chunk of the row table as above; unsortchunks puts every row back in its place,
// through the buffer.
template <typename Index>
void sortchunks_in(Index* rowtable, Index r)
{
    for (Index c0 = 0; c0 < r; c0 += sortchunk) {
        const Index count = std::min<Index>(sortchunk, r - c0);
        Index* chunk = rowtable + c0;
        for (Index e = 0; e < count; ++e)
            chunk[e] = static_cast<Index>(static_cast<uint64_t>(chunk[e]) << sortshift | static_cast<uint64_t>(e));
        std::sort(chunk, chunk + count);
    }
}

template <typename Index>
void unsortchunks(Index* rowtable, Index r, double* buffer)
{
    static_assert(sizeof(Index) == sizeof(double), "the buffer holds one entry a double");
    for (Index c0 = 0; c0 < r; c0 += sortchunk) {
        const Index count = std::min<Index>(sortchunk, r - c0);
        Index* chunk = rowtable + c0;
        for (Index e = 0; e < count; ++e) {
            const uint64_t entry = static_cast<uint64_t>(chunk[e]);
            const Index row = static_cast<Index>(entry >> sortshift);
            std::memcpy(buffer + (entry & (sortchunk - 1)), &row, sizeof row);
        }
        std::memcpy(chunk, buffer, static_cast<size_t>(count) * sizeof(Index));
    }
}

// The blocks of four columns through the sorted chunks; returns the first column left.
// Table: there is a column table. The buffer has two halves: a chunk's rows are read into
// one while the terms of the chunk read before it, of this block or the last, are added from
// the other, a term for each row read. Added after their reads, the terms had the processor
// to themselves while the reads of the next chunk waited to start. In kernels_bench on an
// Intel Xeon with AVX-512, cold, six runs of each build in turn (2026-12-16), the medians at
// AVX2 / AVX-512, ms: all columns 8.65 / 8.62 against 9.21 / 9.19 in 4 KiB pages, 7.50 /
// 7.45 against 7.96 / 7.98 in 2 MiB pages; 1000 columns 2.66 / 2.63 against 2.74 / 2.72
// and 2.38 / 2.38 against 2.48 / 2.47. The two halves do not fit the first-level cache
// together, which costs where there is little to overlap: warm, 2000 x 2000 with 1025 rows
// (a chunk of one row after a full one) took 1.60 to 1.64 ms against 1.51 to 1.55, and
// 3000 x 400 with 2500 rows and 150 columns 0.34 against 0.33; 1000 x 4000 with 500 rows,
// all columns or 300, the same.
template <typename V, bool Table, typename Index>
MIXFILT_INLINE Index widemix_sorted(const double* a, Index m, const Index* rowtable, Index r,
                                    const Index* coltable, Index l, const double* x, double* y,
                                    double* buffer)
{
    const int K = 2, w = static_cast<int>(sizeof(V) / sizeof(double)), kw = K * w;
    const auto rowof = [=](int64_t e) { return static_cast<Index>(static_cast<uint64_t>(rowtable[e]) >> sortshift); };
    // The chunk read last, its terms not yet added: its block's first column, its first
    // entry and entry count, its half of the buffer.
    struct chunk {
        Index j = 0, c0 = 0, count = 0;
        const double* terms = nullptr;
    } last;
    V sum[K] = {};                                      // the sums of block sumj, once held
    Index sumj = 0;
    bool held = false;
    const auto hold = [&](Index j) {
        if (held && sumj == j)
            return;
        if (held)
            for (int c = 0; c < K; ++c)
                vstore(y + sumj + c * w, &sum[c]);
        for (int c = 0; c < K; ++c)
            vload(&sum[c], y + j + c * w);
        sumj = j;
        held = true;
    };
    const auto addterm = [&](Index k) {                 // the last chunk's term k, in ROWS order
        V xk;
        vsplat(&xk, x[last.c0 + k]);
        for (int c = 0; c < K; ++c) {
            V terms;
            vload(&terms, last.terms + k * kw + c * w);
            V product = terms * xk;
            sum[c] = sum[c] + product;
        }
    };
    int half = 0;
    Index j = 0;
    for (; l - j >= static_cast<Index>(kw); j += kw) {
        const double* column[K * sizeof(V) / sizeof(double)];
        const double* next[K * sizeof(V) / sizeof(double)];
        const double* after[K * sizeof(V) / sizeof(double)];
        widemix_blockcols<Table>(a, m, coltable, l, j, kw, column, next, after);
        if constexpr (Table)
            if (pagesinorder())
                askpages(after, kw, static_cast<int64_t>(m));
        for (Index c0 = 0; c0 < r; c0 += sortchunk) {
            const Index count = std::min<Index>(sortchunk, r - c0);
            double* into = buffer + half * (sortchunk * kw);
            const auto readrow = [&](Index s) {
                askahead(column, kw, next, kw, static_cast<int64_t>(s), static_cast<int64_t>(r), aheadentries,
                         rowof);
                const uint64_t entry = static_cast<uint64_t>(rowtable[s]);
                const Index row = static_cast<Index>(entry >> sortshift);
                double* to = into + (entry & (sortchunk - 1)) * kw;
                for (int e = 0; e < kw; ++e)
                    to[e] = column[e][row];
            };
            if (last.count > 0)
                hold(last.j);
            const Index both = std::min(count, last.count);
            Index k = 0;
            for (; k < both; ++k) {
                readrow(c0 + k);
                addterm(k);
            }
            for (; k < count; ++k)
                readrow(c0 + k);
            for (k = both; k < last.count; ++k)
                addterm(k);
            last = {j, c0, count, into};
            half ^= 1;
        }
    }
    if (last.count > 0) {
        hold(last.j);
        for (Index k = 0; k < last.count; ++k)
            addterm(k);
        for (int c = 0; c < K; ++c)
            vstore(y + sumj + c * w, &sum[c]);
    }
    return j;
}

// Blocks of two registers, then of one, then the last column one at a time.
template <typename V, typename Index>
MIXFILT_INLINE void widemix_block(const double* a, Index m, Index* rowtable, Index r,
                                  const Index* coltable, Index l, const double* x, double* y)
{
    const bool whole = sweepwhole(static_cast<int64_t>(r), static_cast<int64_t>(m));
    const bool ordered = readsinorder(rowtable, r, m);
    Index j = 0;
    if constexpr (sizeof(Index) == 8) {
        if (sortchunks(m, r, l, whole, ordered)) {
            alignas(64) double buffer[2 * sortchunk * 2 * sizeof(V) / sizeof(double)];   // two halves
            sortchunks_in(rowtable, r);
            j = coltable ? widemix_sorted<V, true>(a, m, rowtable, r, coltable, l, x, y, buffer)
                         : widemix_sorted<V, false>(a, m, rowtable, r, coltable, l, x, y, buffer);
            unsortchunks(rowtable, r, buffer);
        }
    }
    if (coltable)
        j = widemix_asks<V, true>(a, m, rowtable, r, coltable, l, x, y, j, whole, ordered);
    else
        j = widemix_asks<V, false>(a, m, rowtable, r, coltable, l, x, y, j, whole, ordered);
    for (; j < l; ++j) {
        const double* column = a + (coltable ? coltable[j] : j) * m;
        for (Index k = 0; k < r; ++k)
            maddstore(&y[j], column[rowtable[k]], x[k]);
    }
}

// The scalar loop: the elements of Y outside, ROWS inside.
template <typename Index>
void widemix_scalar(const double* a, Index m, const Index* rowtable, Index r, const Index* coltable,
                    Index l, const double* x, double* y)
{
    for (Index j = 0; j < l; ++j) {
        const double* column = a + (coltable ? coltable[j] : j) * m;   // every term from one column
        for (Index k = 0; k < r; ++k)
            maddstore(&y[j], column[rowtable[k]], x[k]);
    }
}

template <typename Index>
void widemix_run(veclevel level, const double* a, Index m, Index* rowtable, Index r,
                 const Index* coltable, Index l, const double* x, double* y)
{
    if (r == 0)
        return;                                         // no terms: Y is left as it is, unread
    unsigned short cw = extended_begin();
    if (level == vec_scalar)
        widemix_scalar(a, m, rowtable, r, coltable, l, x, y);
#if defined(MIXFILT_VECTOR)
    else
        widemix_block<vec2>(a, m, rowtable, r, coltable, l, x, y);
#endif
    extended_end(cw);
}

}  // namespace

template <typename Index>
void widemix_rows_at(veclevel level, const double* a, Index m, Index n, Index* rowtable, Index r,
                     const double* x, double* y)
{
    widemix_run<Index>(level, a, m, rowtable, r, nullptr, n, x, y);
}

template <typename Index>
void widemix_rowscols_at(veclevel level, const double* a, Index m, Index* rowtable, Index r,
                         const Index* coltable, Index l, const double* x, double* y)
{
    widemix_run<Index>(level, a, m, rowtable, r, coltable, l, x, y);
}

template <typename Index>
void widemix_rows(const double* a, Index m, Index n, Index* rowtable, Index r, const double* x,
                  double* y)
{
    widemix_rows_at<Index>(veclevel_best(), a, m, n, rowtable, r, x, y);
}

template <typename Index>
void widemix_rowscols(const double* a, Index m, Index* rowtable, Index r, const Index* coltable,
                      Index l, const double* x, double* y)
{
    widemix_rowscols_at<Index>(veclevel_best(), a, m, rowtable, r, coltable, l, x, y);
}

#define MIXFILT_WIDEMIX_INSTANCES(Index)                                                          \
    template void widemix_rows<Index>(const double*, Index, Index, Index*, Index, const double*,  \
                                      double*);                                                   \
    template void widemix_rows_at<Index>(veclevel, const double*, Index, Index, Index*, Index,    \
                                         const double*, double*);                                 \
    template void widemix_rowscols<Index>(const double*, Index, Index*, Index, const Index*,      \
                                          Index, const double*, double*);                         \
    template void widemix_rowscols_at<Index>(veclevel, const double*, Index, Index*, Index,       \
                                             const Index*, Index, const double*, double*);
MIXFILT_WIDEMIX_INSTANCES(int32_t)
MIXFILT_WIDEMIX_INSTANCES(int64_t)
MIXFILT_WIDEMIX_INSTANCES(uint64_t)
