// Counts at the edges of the size types: filters without taps whose empty columns number
// 2^62, a filter of 2^31 - 1 columns of which only the first taps hold values, an
// empty selection of rows, at every level that this processor runs, and the last index
// of a dimension of 2^53 or more.
#include <cstdint>
#include <limits>
#include <vector>
#include <gtest/gtest.h>
#include "kernels/cscslice.hpp"
#include "kernels/dilfilt.hpp"
#include "kernels/latfilt.hpp"
#include "kernels/latfiltS.hpp"
#include "kernels/latwalk.hpp"
#include "kernels/mixindex.hpp"
#include "kernels/widemix.hpp"
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

const veclevel levels[] = {vec_scalar, vec_sse2, vec_avx2, vec_avx512, vec_neon};

// A filter without taps gives +0.0 everywhere and its columns are not walked: the work is
// the taps times the output, so 2^62 empty filter columns cost nothing.
TEST(LargeCounts, FiltersWithoutTapsGiveZerosWithoutWalkingTheirColumns)
{
    const double identity[4] = {1, 0, 0, 1};
    const int64_t huge = int64_t{1} << 62;
    for (veclevel level : levels) {
        if (!veclevel_has(level))
            continue;
        // dilfilt: an image with no rows and 2^62 columns, a filter likewise (or turned):
        // one output sample.
        struct { int64_t m, n, p, q; } shapes[] = {{0, huge, 0, huge}, {huge, 0, huge, 0}};
        for (const auto& s : shapes) {
            dilfilt_plan plan;
            ASSERT_EQ(dilfilt_setup(identity, s.m, s.n, s.p, s.q, &plan), lat_ok);
            ASSERT_EQ(plan.my * plan.ny, 1);
            double y = -1.0;
            dilfilt_at(level, nullptr, s.m, s.n, nullptr, s.p, s.q, &plan, &y);
            EXPECT_EQ(y, 0.0) << "level " << level;
        }
        // The periodic filters: a 3 x 3 image and a 0 x (2^31 - 1) filter.
        const std::vector<double> x(9, 1.0);
        latfilt_plan general;
        latfiltS_plan diagonal;
        ASSERT_EQ(latfilt_setup(identity, 0, INT32_MAX, &general), lat_ok);
        ASSERT_EQ(latfiltS_setup(identity, 0, INT32_MAX, &diagonal), lat_ok);
        std::vector<double> y(9, -1.0), z(9, -1.0);
        latfilt_at(level, x.data(), 3, 3, nullptr, 0, INT32_MAX, &general, y.data());
        latfiltS_at(level, x.data(), 3, 3, nullptr, 0, INT32_MAX, &diagonal, z.data());
        EXPECT_EQ(y, std::vector<double>(9, 0.0)) << "level " << level;
        EXPECT_EQ(z, std::vector<double>(9, 0.0)) << "level " << level;
    }
}

// The lattice walk's no-wrap ranges for a filter of 2^31 - 1 rows over an image of 2^31 - 1
// rows and columns whose taps move nearly half the image's columns each: the columns'
// span, about 2^92 offsets, cannot be formed in 64 bits (formed anyway, it wrapped to a
// range of 2^61 starts that the walk would have read without corrections); every start
// wraps, so the range is empty. The image itself is never touched.
TEST(LargeCounts, WalkRangesOfAFilterSpanningPastTheImageAreEmpty)
{
    if (sizeof(ptrdiff_t) < 8)
        GTEST_SKIP() << "offsets of 32 bits cannot express the image";
    const int64_t side = INT32_MAX;
    latwalk wk;
    wk.mn = static_cast<ptrdiff_t>(side * side);
    wk.s11m = 0;
    wk.s12m = static_cast<ptrdiff_t>((side / 2 - 1) * side);
    wk.s21 = 0;
    wk.s22 = 1;
    const latwalk_bounds bd = latwalk_boundsof<vec2, 1>(INT32_MAX, INT32_MAX, wk);
    EXPECT_GT(bd.collo, bd.colhi);
    EXPECT_GT(bd.rowlo, bd.rowhi);              // 2^31 - 2 row moves reach past 2^31 - 1 rows
    // A filter of two rows spans one move of each: both ranges hold starts.
    const latwalk_bounds two = latwalk_boundsof<vec2, 1>(INT32_MAX, 2, wk);
    EXPECT_EQ(two.collo, wk.s12m);
    EXPECT_EQ(two.colhi, wk.mn - side);
    EXPECT_EQ(two.rowlo, 1);
}

TEST(LargeCounts, DilfiltRefusesACountOf2To63)
{
    const double identity[4] = {1, 0, 0, 1};
    dilfilt_plan plan{7, 7, 7, 7};
    EXPECT_EQ(dilfilt_setup(identity, INT64_MAX, 0, 0, 0, &plan), lat_toolarge);
    EXPECT_EQ(plan.my, 7);                              // nothing written on failure
    ASSERT_EQ(dilfilt_setup(identity, INT64_MAX, 0, 1, 0, &plan), lat_ok);
    EXPECT_EQ(plan.my, INT64_MAX);
}

#if defined(__linux__)
// A page that cannot be written, standing in for a Y that must not be touched.
struct readonlypage {
    void* p = mmap(nullptr, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ~readonlypage() { munmap(p, static_cast<size_t>(sysconf(_SC_PAGESIZE))); }
};

// Without rows there are no terms, and Y is neither read nor written at any level.
TEST(LargeCounts, WidemixWithoutRowsLeavesYUntouched)
{
    readonlypage y;
    ASSERT_NE(y.p, MAP_FAILED);
    const std::vector<double> a(4 * 16, 1.0);
    const std::vector<int64_t> cols = {0, 3, 5, 1, 2, 15, 4, 6, 7};
    for (veclevel level : levels) {
        if (!veclevel_has(level))
            continue;
        double* yp = static_cast<double*>(y.p);
        widemix_rows_at<int64_t>(level, a.data(), 4, 16, nullptr, 0, nullptr, yp);
        widemix_rowscols_at<int64_t>(level, a.data(), 4, nullptr, 0, cols.data(), 9, nullptr, yp);
        EXPECT_EQ(yp[0], 0.0);
    }
}

#if defined(MIXFILT_VECTOR) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
// A 1 x (2^31 - 1) filter, 16 GiB that a 64-bit host can hold, mapped lazily: only its first
// three taps are not zero. Every output column of a chain still gets the taps of the first
// filter columns, though the walk's last virtual column passes the 32-bit range. The walk
// goes over all 2^31 filter columns (half a minute a level), so it runs once, at the vector
// level that calls take, natively only: the sanitizers see nothing in a lazily mapped block,
// and under qemu-aarch64 the walk takes more than ten minutes.
TEST(LargeCounts, TheLatticeWalkKeepsTheFirstTapsOfAFilterOf2To31MinusOneColumns)
{
    const int32_t q = INT32_MAX, m = 8, n = 2;
    const size_t bytes = static_cast<size_t>(q) * sizeof(double);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    madvise(block, bytes, MADV_HUGEPAGE);               // reads of the zeros then map few pages
    double* h = static_cast<double*>(block);
    h[0] = 1.0, h[1] = 2.0, h[2] = 4.0;
    std::vector<double> x(m * n);
    for (size_t k = 0; k < x.size(); ++k)
        x[k] = static_cast<double>(k + 1);
    // The identity: Ucol = Q - 1, so c0 = ((Q - 1) / 2) mod 2 = 1 and r0 = 0; the taps past
    // the third add X * +0.0, which changes no sum of positive terms.
    const double identity[4] = {1, 0, 0, 1};
    latfilt_plan plan;
    ASSERT_EQ(latfilt_setup(identity, 1, q, &plan), lat_ok);
    std::vector<double> want(m * n);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < m; ++i) {
            double s = 0.0;
            for (int32_t k = 0; k < 3; ++k)
                s = s + x[i + ((1 + j - k + 2 * n) % n) * m] * h[k];
            want[i + j * m] = s;
        }
    std::vector<double> y(m * n, -1.0);
    latfilt(x.data(), m, n, h, 1, q, &plan, y.data());
    EXPECT_EQ(y, want) << "level " << veclevel_best();
    munmap(block, bytes);
}
#endif
#endif

// From 2^53 on, B + 1 is no longer a double: the last row or column of such a dimension
// must still be accepted, and nothing past it. At each bound, the largest double that
// names an index within it and the next double above it, in both conversions (bias 0.1
// and 0.01, which vanish at these magnitudes).
TEST(LargeCounts, IndicesAreExactAtBoundsOf2To53AndBeyond)
{
    const uint64_t two53 = uint64_t{1} << 53, two62 = uint64_t{1} << 62;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct { uint64_t bound; double last, next; } cases[] = {
        {two53 - 1, 9007199254740991.0, 9007199254740992.0},
        {two53, 9007199254740992.0, 9007199254740994.0},
        {two53 + 1, 9007199254740992.0, 9007199254740994.0},
        {two53 + 3, 9007199254740994.0, 9007199254740996.0},
        {two62, 4611686018427387904.0, 4611686018427388928.0},
        {two62 + 1, 4611686018427387904.0, 4611686018427388928.0},
        {UINT64_MAX, 18446744073709549568.0, 18446744073709551616.0},
    };
    for (const auto& c : cases) {
        const uint64_t index = static_cast<uint64_t>(c.last) - 1;
        uint64_t out = 0;
        EXPECT_TRUE(mixindex<uint64_t>(c.last, c.bound, &out)) << c.bound;
        EXPECT_EQ(out, index) << c.bound;
        out = 0;
        EXPECT_EQ(cscslice_row<uint64_t>(c.last, c.bound, &out), row_ok) << c.bound;
        EXPECT_EQ(out, index) << c.bound;
        for (double v : {c.next, nan, inf, -inf}) {
            out = 7;
            EXPECT_FALSE(mixindex<uint64_t>(v, c.bound, &out)) << c.bound << " " << v;
            EXPECT_NE(cscslice_row<uint64_t>(v, c.bound, &out), row_ok) << c.bound << " " << v;
            EXPECT_EQ(out, 7u) << "nothing written on refusal";
        }
    }
    // The largest bound of the signed 64-bit table that the interface also allows.
    int64_t out = 0;
    EXPECT_TRUE(mixindex<int64_t>(9223372036854774784.0, INT64_MAX, &out));
    EXPECT_EQ(out, INT64_C(9223372036854774783));
    EXPECT_FALSE(mixindex<int64_t>(9223372036854775808.0, INT64_MAX, &out));
}

}  // namespace
