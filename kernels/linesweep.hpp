// Asking ahead for the lines of columns that a pass reads: its own, a few lines ahead of the
// rows it reads in storage order, or a later pass's, swept in order.
#ifndef MIXFILT_KERNELS_LINESWEEP_HPP
#define MIXFILT_KERNELS_LINESWEEP_HPP

#include <cstdint>
#include "vecops.hpp"

// How far ahead of the row being read a pass that reads its columns in storage order asks
// for their lines: 32 lines (256 rows). The processor's own prefetcher follows each column,
// but starts anew at every column and page, and holds back with several columns in flight.
// For tallmix of 1000 columns of a 4000 x 4000 A, cold: on an AMD EPYC of the fifth Zen
// generation (2026-12) at AVX-512, asked into the second-level cache, 0.93 to 1.02 ms
// against 1.17 to 1.22 at 8 lines, 1.01 to 1.37 at 16, 1.19 at 24 and 0.96 at 64; on one
// of the first generation at AVX2, 8 lines read at 0.83 to 0.86 of the read limit, 4 to
// 48 lines within 0.03 of it, and a sweep of the next pass's lines meanwhile at 0.63 to
// 0.67. Asked into the first level (below), 16 lines were slower again and 64 no faster.
const int64_t aheadrows = 256;

// How far ahead in an ascending row table a pass asks for the line of the entry: 128
// entries. With the lines asked into the first level, the fifth Zen generation, cold, the
// median of 20 calls each, interleaved with the other distances: widemix of 1000 of A's
// 4000 rows 3.84 / 3.81 ms at AVX-512 and 3.43 / 3.36 at AVX2 against 4.37 / 4.42 and
// 3.52 / 3.52 at 256 entries, 4.44 / 4.58 and 3.45 / 3.43 at 64; tallmix through 2000
// rows 0.82 / 1.12 against 0.82 / 1.18 at 256 and 0.98 / 1.20 at 64. (On one of the first
// generation, asked into the second level, that tallmix took 0.92 to 0.94 ns an element at
// 64 entries, 1.0 at 128, and 1.25 to 1.33 for the sweep of the next pass that a table in
// random order needs.)
const int64_t aheadentries = 128;

// At entry j of a pass over the columns cols that reads them at rows row(0) .. row(count-1),
// ascending, asks for the line of entry j + ahead in each of them; past their end, for the
// same entry's line in the next pass's columns, so that the next pass starts on lines
// already asked for. Every address asked for lies inside its column. The lines are asked
// into the first-level cache: a few lines a column, a short way ahead, are what that hint
// suits, and the reads then find them there. A 4000 x 4000 A, cold, the fifth Zen
// generation, the median of 30 calls each, interleaved with the second-level hint in
// rotating order: tallmix of 1000 columns at AVX-512 0.72 / 0.87 ms against 1.01 / 1.02
// in 4 KiB pages, 0.72 against 0.79 in 2 MiB pages, at AVX2 1.00 against 1.18 in either;
// tallmix through 2000 rows 0.91 against 1.06 in random order (sorted first), 1.07
// against 1.24 ascending; widemix of 1000 ascending rows 3.59 against 3.94 at AVX-512,
// 4.20 against 5.18 at AVX2. (The sweeps of a later pass's lines: see linesweep.)
template <typename Row>
MIXFILT_INLINE void askahead(const double* const* cols, int k, const double* const* next, int nextk, int64_t j,
                             int64_t count, int64_t ahead, Row row)
{
    const int64_t e = j + ahead;
    if (e < count) {
        for (int t = 0; t < k; ++t)
            prefetchlinenear(cols[t] + row(e));
    } else if (e - count < count) {
        for (int t = 0; t < nextk; ++t)
            prefetchlinenear(next[t] + row(e - count));
    }
}

// How far ahead in a row table in random order a pass asks for its own columns' lines:
// 32 entries. They were asked for into the second-level cache while the pass before ran
// (linesweep below); asked for again ahead of the gathers, the gathers wait less for
// them. widemix of 1000 of 4000 rows in random order, A 4000 x 4000, cold, AVX2: 9.5 to
// 9.9 ms without, 8.3 to 8.9 ms 32 entries ahead, 8.4 to 9.0 at 64, 8.7 to 9.3 at 12 and
// 8.7 to 9.7 at 8; asking also for the next pass's rows near the end of a pass, as
// askahead does, 9.0 to 9.4.
const int64_t aheadrandom = 32;

// At entry j of a pass over the columns cols through a row table in random order, asks
// for the line of entry j + aheadrandom in each of them, into the first-level cache: the
// line mostly waits in the second level already, and moved up ahead of the gather it is
// there when the gather comes. widemix of 1000 of 4000 rows in random order, A 4000 x 4000
// in 4 KiB pages, cold, on the fifth Zen generation (2026-12), the fastest and median of
// seven runs against asking into the second level: AVX2 5.27 / 5.50 to 4.48 / 4.80 ms,
// AVX-512 6.33 / 7.75 to 5.78 / 6.33; through 1000 of 4000 columns in random order, AVX2
// 1.86 / 2.61 to 1.50 / 1.61, AVX-512 1.72 / 2.34 to 1.62 / 2.61. 16 and 64 entries ahead
// were no faster. Every address lies inside its column.
template <typename Row>
MIXFILT_INLINE void askown(const double* const* cols, int k, int64_t j, int64_t count, Row row)
{
    const int64_t e = j + aheadrandom;
    if (e < count)
        for (int t = 0; t < k; ++t)
            prefetchlinenear(cols[t] + row(e));
}

// A page of 4 KiB in doubles. The first read of a page waits for its address's translation,
// which, for columns that lie anywhere in a large array, is itself read from memory; asking
// for a line of each page a while before its lines are swept has the translation at hand.
const int64_t pagerows = 512;

// A line of each page of the k columns of M doubles cols, asked for at once: for a block or
// pass of columns that lie anywhere in A, before the block or pass ahead of it starts (see
// tallmix_loop and widemix_sorted for what it measured on the fifth Zen generation).
//
// Where a pass reads its columns in storage order, the processor's own prefetcher follows
// each column within its pages, and on an Intel Xeon with AVX-512 (2026-12-16) the asks
// made such passes slower, about as much as they had made them faster on the fifth Zen
// generation. In kernels_bench there, cold, four runs of each build in turn, the medians at
// AVX2 / AVX-512 without these asks against with them, ms, A in 4 KiB pages: tallmix of
// 1000 columns 2.20 / 2.23 against 2.54 / 2.53; through 2000 rows in random order (sorted)
// 2.46 / 2.45 against 3.17 / 3.00, ascending 2.37 / 2.40 against 2.91 / 2.90; widemix of
// 1000 rows in random order (sorted chunks) and 1000 columns 2.36 / 2.38 against
// 2.69 / 2.65; in 2 MiB pages 3 to 7 per cent. Asking one line a page-table line in place
// of a line a page took 1 to 3 per cent longer than not asking. The passes that read in
// random order still gained from the asks there: without any, tallmix through 2000 rows in
// random order of 50 columns (too few to sort) took 0.204 to 0.208 ms cold against 0.185 to
// 0.196, widemix of 500 rows and 300 columns of a 1000 x 4000 A with 32-bit tables (no
// sorted chunks) 0.33 to 0.34 against 0.25 to 0.26. So a pass in storage order asks for its
// pages only where pagesinorder() holds: on AMD's processors, as measured.
MIXFILT_INLINE void askpages(const double* const* cols, int k, int64_t m)
{
    for (int t = 0; t < k; ++t)
        for (int64_t row = 0; row < m; row += pagerows)
            prefetchline(cols[t] + row);
}

// Whether R selected rows of a column of M doubles meet on average one line (8 rows) or
// more: then most of its lines are read, and asking for all of them in order is worth it;
// else only the lines of the selected rows are asked for.
inline bool sweepwhole(int64_t r, int64_t m)
{
    return r >= (m + 7) / 8;
}

// Whether a pass through a row table of count entries into columns of M doubles reads
// each column in storage order and meets most of its lines: the entries ascend (equal
// neighbours allowed) and sweepwhole holds. Its lines are then asked for ahead as in a
// pass without a table. The entries are not looked at when the table meets few lines.
template <typename Index>
bool readsinorder(const Index* table, Index count, Index m)
{
    if (!sweepwhole(static_cast<int64_t>(count), static_cast<int64_t>(m)))
        return false;
    for (Index j = 1; j < count; ++j)
        if (table[j] < table[j - 1])
            return false;
    return true;
}

// Whether sorting count entries of a row table once, to read l columns of M doubles in
// storage order through it, pays: the sort costs about what a few columns' gathers cost,
// so at least 8 columns for each bit of count; and only where the columns come from memory
// rather than the caches, 2 MiB of them and more (tallmix's sort, which measured both).
inline bool sortpays(uint64_t count, uint64_t m, uint64_t l)
{
    int bits = 0;
    while (count >> bits)
        ++bits;
    const uint64_t enough = (uint64_t(2) << 20) / sizeof(double);     // l * m at least this, unwrapped
    return l >= 8 * static_cast<uint64_t>(bits) && m > 0 && l >= (enough - 1) / m + 1;
}

// The lines of a few columns of M doubles, asked for in storage order, column after column,
// a few at each step of a loop that reads other data, so that the last is asked for by
// the last step. A sweep in order is what the processor's own prefetcher follows at full
// memory speed, where reads that jump about wait for memory a line at a time. Asking for a
// line never faults and changes nothing; every address asked for lies inside its column.
// Kept in a local object, so that its position lives in registers.
//
// The lines go into the second-level cache, or into the first where that measured
// faster: tallmix's sweep of the next pass (see tallmix_pass), and widemix's of the next
// block's columns without a column table. For widemix, A 4000 x 4000 and 1000 of its rows
// in random order, cold, on the fifth Zen generation, the median of 20 calls each
// interleaved with the second-level hint: 4.23 to 4.29 ms against 4.79 to 4.83 at AVX-512
// in 4 KiB and 2 MiB pages, 4.39 to 4.41 against 4.76 to 4.91 at AVX2. Through a column
// table (1000 of 4000 columns) the first level was faster by 3 per cent in some runs and
// slower by 7 in others, the page sweep kept in the second level or not, so the columns
// that lie anywhere keep the second level.
struct linesweep {
    const double* const* columns;
    int count;
    int64_t m;
    int64_t per;            // lines a step
    bool first;             // into the first-level cache
    int c = 0;              // the column and row of the next line
    int64_t row = 0;

    linesweep(const double* const* cols, int k, int64_t rows, int64_t steps, bool firstlevel)
        : columns(cols), count(k), m(rows),
          per(steps > 0 ? (k * ((rows + 7) / 8) + steps - 1) / steps : 0), first(firstlevel)
    {
    }

    MIXFILT_INLINE void step()
    {
        for (int64_t u = 0; u < per && c < count; ++u) {
            if (first)
                prefetchlinenear(columns[c] + row);
            else
                prefetchline(columns[c] + row);
            row += 8;
            if (row >= m) {
                row = 0;
                ++c;
            }
        }
    }
};

#endif
