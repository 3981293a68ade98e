// tallmix: Y = A(:, COLS) * X or A(ROWS, COLS) * X, reading A in place.
#include "tallmix.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include "fparith.hpp"
#include "linesweep.hpp"
#include "vecops.hpp"

namespace {

// Up to this many selected columns are added to Y in one pass over it.
const int passcolumns = 4;

// The selected columns of one pass, converted in order; fewer than passcolumns at the end
// of COLS or before a rejected column.
struct tallpass {
    const double* column[passcolumns];
    double xs[passcolumns];
    int k = 0;
};

// The row of a row table's entry: the entry itself, or the low 32 bits of a sorted table's
// (see sortrows). Those are taken in a register one entry at a time: left to itself, the
// compiler masks a vector of entries and takes the rows out of it one by one, which made
// the sorted pass 15 per cent slower (1.12 against 0.95 ns an element, below).
template <bool Sorted, typename Index>
MIXFILT_INLINE Index rowof(Index entry)
{
    if constexpr (!Sorted)
        return entry;
    Index row = static_cast<uint32_t>(entry);
    asm("" : "+r"(row));
    return row;
}

// Y(j) = (((Y(j) + C0(j) * x0) + C1(j) * x1) + ...) for the k columns of one pass, j over
// the R rows (through the row table when there is one), W elements of Y at a time: every
// element gets the operations of the scalar loop, in its order. Without a row table, or
// through an ascending one that meets most lines, the columns are read in storage order,
// and their lines are asked for a few ahead (going on into the next pass's); through any
// other row table the lines that the next pass reads are asked for meanwhile: all of its
// columns in order, or, when the table meets fewer than one row a line, those of its rows
// (ascending or not: there asking ahead in the table was 7 per cent slower with 400 of
// 4000 rows and 7 per cent faster with 100). All of them into the first-level cache: A
// 4000 x 4000 in random order, cold, on the fifth Zen generation, the median of 30 calls
// each, interleaved with the second level (two runs): 200 rows and 1000 columns 0.40 /
// 0.33 ms against 0.50 / 0.39 at AVX-512, 0.36 / 0.36 against 0.41 / 0.44 at AVX2; 2000
// rows and 50 columns (too few for the sort) 0.085 / 0.082 against 0.086 / 0.090, at
// AVX2 0.097 / 0.099 against 0.103 / 0.119.
template <typename V, bool Sorted, int K, typename Index>
MIXFILT_INLINE void tallmix_passloop(const tallpass& pass, const tallpass& next, Index m, const Index* rowtable,
                                     bool ordered, bool byrows, Index r, double* y)
{
    const Index w = sizeof(V) / sizeof(double);
    linesweep sweep(next.column, next.k, static_cast<int64_t>(m), static_cast<int64_t>(r / w), true);
    Index j = 0;
    for (; j + w <= r; j += w) {
        // The asks ahead once a line, or once every four entries of a table, laid out off
        // the loop's straight path: 0.05 to 0.1 of the read limit faster than in it.
        if (!rowtable) {
            if (__builtin_expect((j & 7) == 0, 0))
                askahead(pass.column, pass.k, next.column, next.k, static_cast<int64_t>(j),
                         static_cast<int64_t>(m), aheadrows, [](int64_t e) { return e; });
        } else if (byrows) {
            for (int t = 0; t < next.k; ++t)
                for (Index e = 0; e < w; ++e)
                    prefetchlinenear(next.column[t] + rowof<Sorted>(rowtable[j + e]));
        } else if (ordered) {
            if (__builtin_expect((j & 3) == 0, 0))
                askahead(pass.column, pass.k, next.column, next.k, static_cast<int64_t>(j),
                         static_cast<int64_t>(r), aheadentries,
                         [=](int64_t e) { return rowof<Sorted>(rowtable[e]); });
        } else {
            sweep.step();
        }
        V sum;
        vload(&sum, y + j);
#pragma GCC unroll 4
        for (int t = 0; t < (K ? K : pass.k); ++t) {
            V a = {}, x;
            if (rowtable && Sorted) {                   // unrolled, or each row goes through memory
#pragma GCC unroll 8
                for (Index e = 0; e < w; ++e)
                    a[e] = pass.column[t][rowof<Sorted>(rowtable[j + e])];
            } else if (rowtable) {                      // not unrolled: that was 5 per cent slower
                for (Index e = 0; e < w; ++e)
                    a[e] = pass.column[t][rowtable[j + e]];
            } else {
                vload(&a, pass.column[t] + j);
            }
            vsplat(&x, pass.xs[t]);
            V product = a * x;
            sum = sum + product;
        }
        vstore(y + j, &sum);
    }
    for (; j < r; ++j)
        for (int t = 0; t < pass.k; ++t)
            maddstore(&y[j], pass.column[t][rowtable ? rowof<Sorted>(rowtable[j]) : j], pass.xs[t]);
}

// The pass's loop built apart for a pass without a row table and for a full pass of
// passcolumns, so that neither is tested in the loop: the row table's rows are then read
// once for all columns and the columns' loop is unrolled. 4000 x 4000 A, cold, the fifth
// Zen generation, the median of 20 calls each, interleaved with the loop built once for
// all: 1000 columns at AVX2 0.69 against 1.03 ms; 2000 of 4000 rows in random order
// (sorted first) 0.91 against 1.03 at AVX2, 0.85 against 0.92 at AVX-512; warm, 1000 x
// 4000 with 100 columns and 500 rows 0.018 against 0.026 ms at AVX2, 0.018 against 0.023
// at AVX-512, and 64 x 256 with 16 columns and 32 rows 0.25 against 0.31 us.
template <typename V, bool Sorted, typename Index>
MIXFILT_INLINE void tallmix_pass(const tallpass& pass, const tallpass& next, Index m, const Index* rowtable,
                                 bool ordered, Index r, double* y)
{
    // byrows: a row table that meets fewer than one row a line (tallmix_passloop).
    const bool byrows = rowtable && !sweepwhole(static_cast<int64_t>(r), static_cast<int64_t>(m));
    if constexpr (!Sorted) {
        if (!rowtable) {
            const Index* none = nullptr;
            if (pass.k == passcolumns)
                tallmix_passloop<V, false, passcolumns>(pass, next, m, none, ordered, false, r, y);
            else
                tallmix_passloop<V, false, 0>(pass, next, m, none, ordered, false, r, y);
            return;
        }
    }
    if (pass.k == passcolumns)
        tallmix_passloop<V, Sorted, passcolumns>(pass, next, m, rowtable, ordered, byrows, r, y);
    else
        tallmix_passloop<V, Sorted, 0>(pass, next, m, rowtable, ordered, byrows, r, y);
}

#if defined(MIXFILT_VECTOR_AVX)
template <bool Sorted, typename Index>
__attribute__((target("avx2"))) void tallmix_pass_avx2(const tallpass& pass, const tallpass& next, Index m,
                                                       const Index* rowtable, bool ordered, Index r,
                                                       double* y)
{
    tallmix_pass<vec4, Sorted>(pass, next, m, rowtable, ordered, r, y);
}

// Through a row table the AVX-512 level gathers four rows a register, as AVX2 does: on an
// Intel Xeon with AVX-512 (2026-12), 1000 columns and 2000 of 4000 rows, cold, the fastest
// of three runs, 2.41 against 2.93 ms with eight (ascending rows 2.20 against 2.83), where
// AVX2 took 2.36 to 2.38; the same within the noise on the fifth Zen generation.
template <bool Sorted, typename Index>
__attribute__((target("avx512f"))) void tallmix_pass_avx512(const tallpass& pass, const tallpass& next,
                                                            Index m, const Index* rowtable, bool ordered,
                                                            Index r, double* y)
{
    if (rowtable)
        tallmix_pass<vec4, Sorted>(pass, next, m, rowtable, ordered, r, y);
    else if constexpr (!Sorted)                         // a sorted pass always has its table
        tallmix_pass<vec8, false>(pass, next, m, rowtable, ordered, r, y);
}
#endif

// The next pass from column i of COLS on; false when it ends at a rejected column.
template <typename Index>
bool tallmix_gather(const double* a, Index m, Index n, const double* cols, Index l, const double* x,
                    Index* i, tallpass* pass)
{
    pass->k = 0;
    for (; pass->k < passcolumns && *i < l; ++pass->k, ++*i) {
        Index c;
        if (!mixindex(cols[*i], n, &c))
            return false;
        pass->column[pass->k] = a + c * m;             // c * m < M * N: A's elements, which exist
        pass->xs[pass->k] = x[*i];
    }
    return true;
}

// The columns of COLS in order, in passes of up to passcolumns; a rejected column ends the
// loop after the terms of those before it. Each pass is converted while the one before it
// runs, so that its lines can be asked for ahead; converting reads COLS only.
//
// At the vector levels, before each pass a line of each page of the next pass's columns is
// asked for, so that their address translations are at hand when its reads reach them
// (askpages). In kernels_bench, A in 4 KiB pages, cold, five runs of each build in turn, on
// the fifth Zen generation, the medians, ms: 1000 columns 1.35 to 1.29 at AVX2, 1.31 to 1.28
// at AVX-512; 2000 rows in random order and 1000 columns 1.78 to 1.36 and 1.54 to 1.31. 1000
// x 4000 with 100 columns and 500 rows, and 64 x 256 with 16 and 32, warm and cold, the
// same. Only for passes that meet most lines of their columns: a few rows of a tall A would
// ask for far more pages than they read; and for passes in storage order only where
// pagesinorder() holds (see askpages). Asked here rather than in the pass's function: the
// test there made the AVX-512 pass through 2000 of 4000 rows in random order with 32-bit
// tables (no sort) take 5.3 to 5.4 ms warm in place of 4.2 to 4.4, asking the same pages,
// where here it takes 4.7 to 4.8 (cold 5.1 to 5.3 against 4.7 to 4.8; at AVX2 the same).
template <bool Sorted, typename Index>
mixstatus tallmix_loop(veclevel level, const double* a, Index m, Index n, const double* cols, Index l,
                       const double* x, const Index* rowtable, bool ordered, Index r, double* y)
{
    unsigned short cw = extended_begin();
    const bool whole = !rowtable || sweepwhole(static_cast<int64_t>(r), static_cast<int64_t>(m));
    const bool pages = level != vec_scalar && whole && (!ordered || pagesinorder());
    Index i = 0;
    tallpass pass, next;
    bool ok = tallmix_gather(a, m, n, cols, l, x, &i, &pass);
    while (pass.k > 0) {
        next.k = 0;
        const bool nextok = ok && tallmix_gather(a, m, n, cols, l, x, &i, &next);
        if (pages)
            askpages(next.column, next.k, static_cast<int64_t>(m));
        if (level == vec_scalar) {
            for (int t = 0; t < pass.k; ++t)           // one column at a time, top to bottom
                for (Index j = 0; j < r; ++j)
                    maddstore(&y[j], pass.column[t][rowtable ? rowof<Sorted>(rowtable[j]) : j], pass.xs[t]);
        }
#if defined(MIXFILT_VECTOR_AVX)
        else if (level == vec_avx512)
            tallmix_pass_avx512<Sorted>(pass, next, m, rowtable, ordered, r, y);
        else if (level == vec_avx2)
            tallmix_pass_avx2<Sorted>(pass, next, m, rowtable, ordered, r, y);
#endif
#if defined(MIXFILT_VECTOR)
        else
            tallmix_pass<vec2, Sorted>(pass, next, m, rowtable, ordered, r, y);
#else
        (void)ordered;
#endif
        pass = next;
        ok = nextok;
    }
    extended_end(cw);
    return ok ? mix_ok : mix_badcol;
}

// A row table in random order that meets most lines of a column is gathered faster in
// storage order, and Y's sums do not depend on the order in which its rows are visited: the
// table is then sorted in place, the sums made in the sorted order and moved to their
// places at the end. 1000 columns, 2000 of A's 4000 rows, cold, AVX2: 1.58 to 1.67 ns an
// element in random order, 0.95 sorted here, 0.90 to 0.94 with ROWS given ascending. The
// sort costs as much as a few columns' gathers: with 2000 rows it paid from between 24
// and 48 columns on, with 500 rows from between 8 and 24; it is done from 8 columns for
// each bit of R on. It pays only where the columns come from memory: with columns of 2
// MiB and more in all (4000 x 4000, 2000 rows, 100 columns: 0.33 → 0.28 ms cold, 0.23 →
// 0.25 warm); with 0.8 MiB (1000 x 4000, 1000 rows, 100 columns) 0.13 ms cold either way
// and 0.09 → 0.12 ms warm. It needs 64-bit entries (the 64-bit builds), and rows and R
// below 2^31.
template <typename Index>
bool sortrowspays(Index m, Index r, Index l)
{
    const uint64_t limit = uint64_t(1) << 31, count = static_cast<uint64_t>(r);
    if (!sweepwhole(static_cast<int64_t>(r), static_cast<int64_t>(m)) || static_cast<uint64_t>(m) > limit ||
        count > limit)
        return false;
    return sortpays(count, static_cast<uint64_t>(m), static_cast<uint64_t>(l));
}

// Sorts the table by row, each entry then its place in ROWS times 2^32 plus its row.
template <typename Index>
void sortrows(Index* table, Index r)
{
    for (Index e = 0; e < r; ++e)
        table[e] = static_cast<Index>(static_cast<uint64_t>(table[e]) << 32 | static_cast<uint64_t>(e));
    std::sort(table, table + r);
    for (Index e = 0; e < r; ++e) {
        const uint64_t entry = static_cast<uint64_t>(table[e]);
        table[e] = static_cast<Index>(entry << 32 | entry >> 32);
    }
}

// Moves the sum of each sorted entry to its place in ROWS, cycle by cycle through the
// permutation; bit 63 marks the entries moved (their places are below 2^31).
template <typename Index>
void unsortsums(Index* table, Index r, double* y)
{
    const uint64_t moved = uint64_t(1) << 63;
    for (Index first = 0; first < r; ++first) {
        if (static_cast<uint64_t>(table[first]) & moved)
            continue;
        double carry = y[first];                        // the sum of entry e, bound for its place
        for (Index e = first;;) {
            const Index to = static_cast<Index>(static_cast<uint64_t>(table[e]) >> 32);
            table[e] = static_cast<Index>(static_cast<uint64_t>(table[e]) | moved);
            if (to == first) {
                y[first] = carry;
                break;
            }
            std::swap(carry, y[to]);
            e = to;
        }
    }
}

}  // namespace

template <typename Index>
mixstatus tallmix_cols_at(veclevel level, const double* a, Index m, Index n, const double* cols, Index l,
                          const double* x, double* y)
{
    return tallmix_loop<false, Index>(level, a, m, n, cols, l, x, nullptr, true, m, y);
}

template <typename Index>
mixstatus tallmix_rowscols_at(veclevel level, const double* a, Index m, Index n, const double* rows,
                              Index r, Index* rowtable, const double* cols, Index l, const double* x,
                              double* y)
{
    if (!mixtable(rows, r, m, rowtable))          // every row before any column
        return mix_badrow;
    const bool ordered = level != vec_scalar && readsinorder(rowtable, r, m);   // only the vector levels ask ahead
#if defined(MIXFILT_VECTOR)                             // the scalar loop reads in any order
    if constexpr (sizeof(Index) == 8) {
        if (level != vec_scalar && !ordered && sortrowspays(m, r, l)) {
            sortrows(rowtable, r);
            const mixstatus status = tallmix_loop<true, Index>(level, a, m, n, cols, l, x, rowtable, true, r, y);
            unsortsums(rowtable, r, y);
            return status;
        }
    }
#endif
    return tallmix_loop<false, Index>(level, a, m, n, cols, l, x, rowtable, ordered, r, y);
}

template <typename Index>
mixstatus tallmix_cols(const double* a, Index m, Index n, const double* cols, Index l, const double* x,
                       double* y)
{
    return tallmix_cols_at<Index>(veclevel_best(), a, m, n, cols, l, x, y);
}

template <typename Index>
mixstatus tallmix_rowscols(const double* a, Index m, Index n, const double* rows, Index r,
                           Index* rowtable, const double* cols, Index l, const double* x, double* y)
{
    return tallmix_rowscols_at<Index>(veclevel_best(), a, m, n, rows, r, rowtable, cols, l, x, y);
}

#define MIXFILT_TALLMIX_INSTANCES(Index)                                                            \
    template mixstatus tallmix_cols<Index>(const double*, Index, Index, const double*, Index,       \
                                           const double*, double*);                                 \
    template mixstatus tallmix_cols_at<Index>(veclevel, const double*, Index, Index, const double*, \
                                              Index, const double*, double*);                       \
    template mixstatus tallmix_rowscols<Index>(const double*, Index, Index, const double*, Index,   \
                                               Index*, const double*, Index, const double*, double*); \
    template mixstatus tallmix_rowscols_at<Index>(veclevel, const double*, Index, Index,            \
                                                  const double*, Index, Index*, const double*,      \
                                                  Index, const double*, double*);
MIXFILT_TALLMIX_INSTANCES(int32_t)
MIXFILT_TALLMIX_INSTANCES(int64_t)
MIXFILT_TALLMIX_INSTANCES(uint64_t)
