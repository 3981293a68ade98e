// Test-side access to the stand-in host: building inputs, loading a module, calling it.
#ifndef MIXFILT_TESTS_HOSTCALL_HPP
#define MIXFILT_TESTS_HOSTCALL_HPP

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "host/hostapi.h"
#include "tests/support/samebits.hpp"

// What one call left: the slots, the message, and what the host saw.
struct hostresult {
    bool failed = false;
    std::string message;
    int messages = 0;
    std::vector<mxArray*> out;          // exactly max(nlhs, 1) slots
    std::vector<std::string> trace;
    std::string faults;                 // "" when the host saw nothing wrong
    std::string printed;
};

// Bytes of an entry of the modules' index tables: the host's size type of this platform.
#if defined(MIXFILT_PLATFORM_I686)
const size_t tableentry = 4;
#else
const size_t tableentry = 8;
#endif

// The entry of a module of this tree's platform, loaded from its file.
mexentry loadentry(const std::string& module);
// Any exported symbol of such a module; null when it does not export one by that name.
void* loadsymbol(const std::string& module, const char* symbol);

// Calls the entry with nlhs requested outputs; the inputs keep the names given to them.
hostresult hostcall(mexentry entry, int nlhs, const std::vector<mxArray*>& inputs);

// Inputs. Values are given in storage (column-major) order. Every array made here or
// returned by a call is destroyed by releaseall().
mxArray* dmatrix(size_t m, size_t n, const std::vector<double>& values = {});
mxArray* drow(const std::vector<double>& values);
mxArray* dcol(const std::vector<double>& values);
mxArray* dscalar(double v);
mxArray* darray(const std::vector<size_t>& dims, const std::vector<double>& values = {});
mxArray* classarray(int classid, const std::vector<size_t>& dims);
mxArray* complexmatrix(size_t m, size_t n, const std::vector<double>& values = {});
struct triplet { size_t row, col; double value; };   // 0-based
mxArray* sparsematrix(size_t m, size_t n, const std::vector<triplet>& entries,
                      int classid = mxhost_double, bool complex = false);
mxArray* named(mxArray* a, const char* name);
void releaseall();

// Results.
size_t rowsof(const mxArray* a);
size_t colsof(const mxArray* a);
std::vector<double> valuesof(mxArray* a);

// The rounding probe of tallmix and widemix, terms -1 * 1 and (1 + 2^-30) * (1 - 2^-30): a
// fused or an extended build keeps the exact sum -2^-60 (the extended one only when it
// raises the 53-bit precision that the host calls it with); a double build rounds the
// second product to 1 and gives 0.
inline double mix_probe_expected()
{
#if defined(MIXFILT_FLAVOUR_DOUBLE)
    return 0.0;
#else
    return -std::ldexp(1.0, -60);
#endif
}

// Counts at the edges of the size types, for empty arrays (which cost nothing): the most
// rows or columns that a 32-bit size holds, and 2^62, which only a 64-bit one does.
const uint64_t dim31max = INT32_MAX, dim62 = uint64_t{1} << 62;

// A call at the limits of the host's counts: it either ends with message, or returns in
// slot 1 a result of ym x yn, every element +0.0; the host sees nothing wrong either way.
struct limitcase {
    const char* label;
    std::function<std::vector<mxArray*>()> inputs;
    std::string message;                // "" when the call returns
    uint64_t ym, yn;
};
void expect_limits(mexentry entry, const std::vector<limitcase>& cases);

#endif
