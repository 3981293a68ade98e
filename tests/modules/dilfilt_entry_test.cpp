// dilfilt through the stand-in host: unreadable inputs refused, output sizes, host calls.
#include <cstdint>
#include <cstring>
#include <random>
#include <gtest/gtest.h>
#include "tests/support/filterentry.hpp"
#include "tests/support/filters_reference.hpp"
#include "tests/support/hostcall.hpp"

namespace {

class DilfiltEntry : public ::testing::Test {
protected:
    void TearDown() override { releaseall(); }
    mexentry entry = loadentry("dilfilt");
};

TEST_F(DilfiltEntry, UnreadableInputsAreRefused)
{
    // The shared helper covers the refusals common to the filter entries. The loop adds the step
    // rule, under which 0.9 fails just as 0 and -2 do.
    expect_unreadable_inputs_refused(entry, "DILFILT");
    const char* small = "DILFILT requires that the steps L(1,1) and L(2,2) be at least 1.";
    for (double s : {0.0, 0.9, -2.0}) {
        // The steps are L's first and fourth values.
        hostresult r = hostcall(entry, 1, {dmatrix(4, 4), dmatrix(2, 2), drow({s, 0, 0, s})});
        EXPECT_EQ(r.message, small) << s;
        EXPECT_EQ(r.faults, "") << s;
    }
    // L21 and L12 have no effect, even NaN.
    hostresult off = hostcall(entry, 1, {dmatrix(4, 4), dmatrix(2, 2), drow({1, std::nan(""), std::nan(""), 1})});
    EXPECT_FALSE(off.failed) << off.message;
}

TEST_F(DilfiltEntry, OutputSizesNeverGoBelowZero)
{
    // The expected sizes fit rows = m - p*L(2,2) + 1 and columns = n - q*L(1,1) + 1, floored at 0.
    // With steps 3 and 4, a 9 x 7 image and a 2 x 2 filter give 9 - 8 + 1 = 2 and 7 - 6 + 1 = 2.
    // Steps of 2^30 drive both below zero, giving 0 x 0.
    struct { const char* label; size_t m, n, p, q; double s11, s22; size_t my, ny; } cases[] = {
        {"s = 2, 2 x 2 filter, 6 x 5 image", 6, 5, 2, 2, 2, 2, 3, 2},
        {"0 x 0 filter", 3, 4, 0, 0, 2, 2, 4, 5},
        {"filter taller than the image", 3, 8, 2, 1, 2, 2, 0, 7},
        {"empty image", 0, 5, 1, 1, 1, 1, 0, 5},
        {"different steps", 9, 7, 2, 2, 3, 4, 2, 2},
        {"steps of 2^30", 16, 16, 4, 4, 1073741824.0, 1073741824.0, 0, 0},
    };
    for (const auto& c : cases) {
        hostresult r = hostcall(entry, 1, {dmatrix(c.m, c.n), dmatrix(c.p, c.q), drow({c.s11, 0, 0, c.s22})});
        ASSERT_FALSE(r.failed) << c.label << ": " << r.message;
        EXPECT_EQ(rowsof(r.out[0]), c.my) << c.label;
        EXPECT_EQ(colsof(r.out[0]), c.ny) << c.label;
        EXPECT_EQ(r.faults, "") << c.label;     // the host saw no negative count
        releaseall();
    }
}

TEST_F(DilfiltEntry, RoundingFollowsTheFlavour)
{
    // Taps go H[0, Q-1] first.
    expect_rounding_probes(entry, {1, 1, 1}, {-0x1p53, 1, 0x1p53}, {1, 1 - 0x1p-30}, {1 + 0x1p-30, -1});
}

// Result sizes that the host cannot describe are refused before it sees them, so that the
// kernel never writes past the block that was created; a filter without taps is not walked.
TEST_F(DilfiltEntry, ResultsAtTheLimitsOfTheHostSizeType)
{
    const std::string cannot = "DILFILT cannot create its ";
    const std::string hold = " result: the host cannot hold an array of that size.";
    // A 1 x 1 filter with step 1 keeps the image size, so 2^31 - 1 rows pass. A 0 x 0 filter adds
    // one to each dimension, turning 2^31 - 1 rows and 0 columns into the 2^31 x 1 of the message.
    std::vector<limitcase> cases = {
        sizecase("2^31 - 1 rows, a 1 x 1 filter", dim31max, 0, 1, 1, "", dim31max, 0),
    };
    if (filtersizes32) {
        cases.push_back(sizecase("2^31 - 1 rows, a 0 x 0 filter", dim31max, 0, 0, 0, cannot + "2147483648 x 1" + hold));
        cases.push_back(sizecase("2^31 - 1 columns, a 0 x 0 filter", 0, dim31max, 0, 0, cannot + "1 x 2147483648" + hold));
        cases.push_back(sizecase("2^31 rows", dim31max + 1, 0, 1, 1, "DILFILT requires that X have at most 2^31 - 1 rows and columns."));
        cases.push_back(sizecase("a filter of 2^31 rows", 0, 0, dim31max + 1, 0, "DILFILT requires that H have at most 2^31 - 1 rows and columns."));
        // 2^31 - 1 columns less 2^31 - 1 taps plus one leaves 1 column, and 0 rows plus one leaves
        // 1 row.
        cases.push_back(sizecase("no rows, a filter of 2^31 - 1 empty columns", 0, dim31max, 0, dim31max, "", 1, 1));
    } else {
        cases.push_back(sizecase("2^62 rows, a 0 x 0 filter", dim62, 0, 0, 0, cannot + "4611686018427387904 x 1" + hold));
        // One more than 2^63 - 1 rows reaches 2^63, so this size is refused with its own message
        // before any result is created.
        cases.push_back(sizecase("2^63 - 1 rows, a 0 x 0 filter", uint64_t{INT64_MAX}, 0, 0, 0,
                         "DILFILT cannot size its result: a dimension would be 2^63 or more."));
        cases.push_back(sizecase("2^40 rows, a 1 x 1 filter", uint64_t{1} << 40, 0, 1, 1, "", uint64_t{1} << 40, 0));
        cases.push_back(sizecase("no rows, a filter of 2^62 empty columns", 0, dim62, 0, dim62, "", 1, 1));
    }
    expect_limits(entry, cases);
}

TEST_F(DilfiltEntry, MatchesTheFormulaAndTheHostCallOrder)
{
    // The fixed seed makes the data, and so the comparison, repeat exactly on every run.
    std::mt19937 g(3);
    const int64_t m = 9, n = 8, p = 3, q = 2;
    std::vector<double> x = uniform_block(g, m * n), h = uniform_block(g, p * q);
    // Steps of 2 give 9 - 6 + 1 = 4 rows and 8 - 4 + 1 = 5 columns, the 4 x 5 that the trace
    // expects.
    const int64_t my = m - p * 2 + 1, ny = n - q * 2 + 1;
    std::vector<double> want(static_cast<size_t>(my * ny));
    ref_dilfilt(x.data(), m, n, h.data(), p, q, 2, 2, want.data());
    // Diagonal steps of 2.9 must act as 2, since the result is compared with the reference run at
    // 2. The 5 and 7 off the diagonal have no effect.
    hostresult r = hostcall(entry, 0, {named(dmatrix(m, n, x), "X"), named(dmatrix(p, q, h), "H"),
                                       named(drow({2.9, 5, 7, 2.9}), "L")});
    ASSERT_FALSE(r.failed) << r.message;
    EXPECT_TRUE(same_blocks(valuesof(r.out[0]).data(), want.data(), my, ny));
    EXPECT_EQ(r.trace, filter_trace("mxCreateDoubleMatrix 4 5"));
}

#if defined(MIXFILT_PLATFORM_GLNXA64)
TEST_F(DilfiltEntry, RequiredApiVersionWritesTwoWords)
{
    expect_required_api_version("dilfilt");
}
#endif

#if defined(MIXFILT_PLATFORM_MAC)
TEST_F(DilfiltEntry, MexVersionNamesTheInterface)
{
    typedef const char* (*versionfn)(void);
    // The symbol is looked up by name in the loaded module and must return this exact text.
    versionfn version = reinterpret_cast<versionfn>(loadsymbol("dilfilt", "mexVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), "MATLAB R13 native");
}
#endif

}  // namespace
