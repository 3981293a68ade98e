// Checks that the three filtering entries share: which inputs they refuse, and with what.
#ifndef MIXFILT_TESTS_FILTERENTRY_HPP
#define MIXFILT_TESTS_FILTERENTRY_HPP

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <gtest/gtest.h>
#include "tests/support/filters_reference.hpp"
#include "tests/support/hostcall.hpp"

// Every input that a filtering entry cannot read is refused with one message naming it,
// and the call leaves nothing behind. name is the module's name in upper case.
inline void expect_unreadable_inputs_refused(mexentry entry, const std::string& name)
{
    using v = std::vector<mxArray*>;
    const std::string three = name + " requires three inputs: X, H and L.";
    const std::string badx = name + " requires that X be a full double matrix.";
    const std::string badh = name + " requires that H be a full double matrix.";
    const std::string badl = name + " requires that L be a full double array of at least four elements.";
    const std::string steps = name + " requires that the steps in L be finite and within the 32-bit integer range.";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct { const char* label; std::function<v()> inputs; std::string message; } cases[] = {
        {"no inputs", [] { return v{}; }, three},
        {"two inputs", [] { return v{dmatrix(2, 2), dmatrix(1, 1)}; }, three},
        {"single X", [] { return v{classarray(mxhost_single, {2, 2}), dmatrix(1, 1), drow({1, 0, 0, 1})}; }, badx},
        {"sparse X", [] { return v{sparsematrix(2, 2, {}), dmatrix(1, 1), drow({1, 0, 0, 1})}; }, badx},
        {"char H", [] { return v{dmatrix(2, 2), classarray(mxhost_char, {1, 1}), drow({1, 0, 0, 1})}; }, badh},
        {"sparse H", [] { return v{dmatrix(2, 2), sparsematrix(1, 1, {{0, 0, 2.0}}), drow({1, 0, 0, 1})}; }, badh},
        {"L of three elements", [] { return v{dmatrix(2, 2), dmatrix(1, 1), drow({1, 0, 1})}; }, badl},
        {"L a 1 x 1 value", [] { return v{dmatrix(2, 2), dmatrix(1, 1), dscalar(2)}; }, badl},
        {"int32 L", [] { return v{dmatrix(2, 2), dmatrix(1, 1), classarray(mxhost_int32, {2, 2})}; }, badl},
        {"sparse L", [] { return v{dmatrix(2, 2), dmatrix(1, 1), sparsematrix(2, 2, {{0, 0, 1.0}, {1, 1, 1.0}})}; }, badl},
        {"NaN step", [nan] { return v{dmatrix(2, 2), dmatrix(1, 1), drow({nan, 0, 0, 1})}; }, steps},
        {"step 2^31", [] { return v{dmatrix(2, 2), dmatrix(1, 1), drow({1, 0, 0, 2147483648.0})}; }, steps},
        {"step -1e300", [] { return v{dmatrix(2, 2), dmatrix(1, 1), drow({-1e300, 0, 0, 1})}; }, steps},
    };
    for (const auto& c : cases) {
        hostresult r = hostcall(entry, 1, c.inputs());
        EXPECT_TRUE(r.failed) << c.label;
        EXPECT_EQ(r.message, c.message) << c.label;
        EXPECT_EQ(r.messages, 1) << c.label;
        EXPECT_EQ(r.faults, "") << c.label;
        EXPECT_EQ(r.printed, "") << c.label;
        releaseall();
    }
}

// Whether the filtering modules of this tree exchange 32-bit counts with the host: the
// 32-bit platforms, and 64-bit Windows, where the filters use the compatible interface.
#if defined(MIXFILT_PLATFORM_WIN64)
const bool filtersizes32 = true;
#else
const bool filtersizes32 = sizeof(size_t) == 4;
#endif

// A call with an m x n image, a p x q filter and the identity for L that fails with message,
// or returns a zero result of ym x yn when message is "".
inline limitcase sizecase(const char* label, uint64_t m, uint64_t n, uint64_t p, uint64_t q,
                          const std::string& message, uint64_t ym = 0, uint64_t yn = 0)
{
    return {label, [=] { return std::vector<mxArray*>{dmatrix(m, n), dmatrix(p, q), drow({1, 0, 0, 1})}; },
            message, ym, yn};
}

// latfilt and latfiltS give a result of the image's size whenever the host can describe it,
// also for an empty image with a dimension of 2^31 or more; counts beyond the host's size
// type are refused before anything is narrowed; a filter without taps is not walked, however
// many columns it has. name is the module's name in upper case.
inline void expect_periodic_size_limits(mexentry entry, const std::string& name)
{
    std::vector<limitcase> cases = {
        sizecase("image of 2^31 - 1 rows and no columns", dim31max, 0, 1, 1, "", dim31max, 0),
        sizecase("3 x 3 image, filter of no rows and 2^31 - 1 columns", 3, 3, 0, dim31max, "", 3, 3),
    };
    const std::string badx = name + " requires that X have at most 2^31 - 1 rows and columns.";
    const std::string badh = name + " requires that H have at most 2^31 - 1 rows and columns.";
    if (filtersizes32) {
        cases.push_back(sizecase("image of 2^31 rows", dim31max + 1, 0, 1, 1, badx));
        cases.push_back(sizecase("filter of 2^31 columns", 3, 3, 0, dim31max + 1, badh));
    }
    if (filtersizes32 && sizeof(size_t) == 8) {
        cases.push_back(sizecase("image of 2^32 rows", dim31max * 2 + 2, 0, 1, 1, badx));
        cases.push_back(sizecase("image of 2^32 + 3 columns", 0, dim31max * 2 + 5, 1, 1, badx));
    }
    if (!filtersizes32) {
        cases.push_back(sizecase("image of 2^32 rows", dim31max * 2 + 2, 0, 1, 1, "", dim31max * 2 + 2, 0));
        cases.push_back(sizecase("image of 2^32 + 3 columns", 0, dim31max * 2 + 5, 1, 1, "", 0, dim31max * 2 + 5));
        cases.push_back(sizecase("3 x 3 image, filter of 2^31 columns", 3, 3, 0, dim31max + 1, "", 3, 3));
        cases.push_back(sizecase("image of 2^62 rows", dim62, 0, 1, 1, "", dim62, 0));
    }
    expect_limits(entry, cases);
}

// The host operations of a successful call with X, H and L named so, after the entry's
// own input checks.
inline std::vector<std::string> filter_trace(const std::string& create)
{
    return {"mxIsDouble X", "mxIsSparse X", "mxIsDouble H", "mxIsSparse H", "mxIsDouble L", "mxIsSparse L",
            "mxGetM L", "mxGetN L", "mxGetM X", "mxGetN X", "mxGetM H", "mxGetN H",
            "mxGetPr H", "mxGetPr X", "mxGetPr L", create, "mxGetPr new1"};
}

// The filters' 64-bit Linux builds also export mexfilerequiredapiversion, which writes the
// interface version they need into two 32-bit words and touches nothing else.
inline void expect_required_api_version(const char* module)
{
    typedef void (*apifn)(uint32_t*, uint32_t*);
    apifn api = reinterpret_cast<apifn>(loadsymbol(module, "mexfilerequiredapiversion"));
    ASSERT_NE(api, nullptr);
    uint32_t words[4] = {7, 7, 7, 7};
    api(&words[1], &words[2]);
    EXPECT_EQ(words[0], 7u);
    EXPECT_EQ(words[1], 131467u);
    EXPECT_EQ(words[2], 0x07300000u);
    EXPECT_EQ(words[3], 7u);
}

// The rounding probes of filters_reference.hpp through the entry, with L the identity: the
// big probe's and the tiny probe's inputs, Y(1, 1) of each compared with what the build's
// arithmetic gives. The call wrapper runs each call as the platform's host would (on
// 32-bit x86 at a Windows thread's 53-bit precision, which the module must raise itself).
inline void expect_rounding_probes(mexentry entry, const std::vector<double>& xbig, const std::vector<double>& hbig,
                                   const std::vector<double>& xtiny, const std::vector<double>& htiny)
{
    hostresult big = hostcall(entry, 1, {drow(xbig), drow(hbig), drow({1, 0, 0, 1})});
    ASSERT_FALSE(big.failed) << big.message;
    EXPECT_EQ(valuesof(big.out[0])[0], probe_big_expected());
    EXPECT_EQ(big.faults, "");
    hostresult tiny = hostcall(entry, 1, {drow(xtiny), drow(htiny), drow({1, 0, 0, 1})});
    ASSERT_FALSE(tiny.failed) << tiny.message;
    EXPECT_EQ(valuesof(tiny.out[0])[0], probe_tiny_expected());
    EXPECT_EQ(tiny.faults, "");
}

#endif
