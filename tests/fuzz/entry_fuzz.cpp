// Fuzz target: one module's entry, driven through the stand-in host with inputs decoded
// from the fuzzer's bytes. Built once per module (MIXFILT_FUZZ_<MODULE>) and interface
// variant: the 64-bit sizes of the plain names and the 32-bit sizes of the _700 names.
// Empty inputs may have a dimension near 2^31, 2^32, 2^53 or 2^62.
//
// Every call must end in one of two ways: a returned result, with no fault the host can
// see, in output slot 1 (and 2 for cscslice's two outputs) and equal bit for bit to a direct
// evaluation of the module's formula; or exactly one message, with everything the call
// made released by the host. The sanitizers catch any read or write outside an array.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "host/hostapi.h"
#include "kernels/fparith.hpp"
#include "tests/support/filters_reference.hpp"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

struct bytes {
    const uint8_t* p;
    size_t n;
    uint8_t next() { return n ? (--n, *p++) : 0; }
};

const double specials[] = {
    0.0, -0.0, 1.0, 2.0, 3.0, 4.0, 0.9, 0.89, 2.9, 5.89, 5.9, -1.0, -0.5, 0.5, 0.99, 1.99,
    NAN, INFINITY, -INFINITY, 1e300, -1e300, 4.9e-324, 2.2250738585072014e-308, 2147483648.0,
    -2147483649.0, 9007199254740992.0, 1073741824.0, 1.5, 1.2, 7.0, 0.01, 1e-300,
    9007199254740994.0,
};

double value(bytes& b)
{
    uint8_t k = b.next();
    if (k < 192)
        return specials[k % (sizeof specials / sizeof specials[0])];
    int16_t raw = static_cast<int16_t>(b.next() | (b.next() << 8));
    return raw / 64.0;
}

const int classes[] = {mxhost_double, mxhost_double, mxhost_double, mxhost_double, mxhost_double,
                       mxhost_single, mxhost_int8, mxhost_uint8, mxhost_int16, mxhost_uint16,
                       mxhost_int32, mxhost_uint32, mxhost_int64, mxhost_uint64, mxhost_logical,
                       mxhost_char, mxhost_cell};

std::vector<mxArray*> g_made;

// What a sparse input stores, kept for the direct evaluation of cscslice.
struct sparsecopy {
    std::vector<size_t> jc, ir;
    std::vector<double> pr;
};
std::vector<sparsecopy> g_sparse;      // by input, empty for a full array

// Dimensions near the limits of each size type: they come only in arrays without elements,
// which cost a host no memory, and at most one to an array, so that the product of the
// dimensions after the first stays a count.
const size_t limits[] = {
    size_t{0x7fffffff}, size_t{0x80000000}, size_t{0xffffffff}, size_t{0x100000000}, size_t{0x100000003},
    size_t{1} << 53, (size_t{1} << 53) + 1, size_t{1} << 62, (size_t{1} << 62) + 1,
    size_t{0x7fffffffffffffff} / 8 + 1,
};

size_t dimension(bytes& b, bool& limited)
{
    uint8_t k = b.next();
    if (k < 200)
        return k % 6;
    if (k < 240 || limited)
        return k % 13;
    limited = true;
    return limits[k % (sizeof limits / sizeof limits[0])];
}

mxArray* makearray(bytes& b)
{
    uint8_t shape = b.next();
    int classid = classes[shape % (sizeof classes / sizeof classes[0])];
    bool complex = (shape & 0x40) && classid != mxhost_logical && classid != mxhost_char && classid != mxhost_cell;
    bool sparse = (shape & 0x80) && (classid == mxhost_double || classid == mxhost_logical);
    int ndims = sparse ? 2 : 2 + b.next() % 3;
    std::vector<size_t> dims(static_cast<size_t>(ndims));
    bool limited = false, empty = false;
    for (size_t& d : dims) {
        d = dimension(b, limited);
        empty |= d == 0;
    }
    if (limited && !empty)                  // the array would hold elements: no limit for it
        for (size_t& d : dims)
            d = d > 12 ? 0 : d;
    if (sparse && dims[1] > 12)             // a sparse array stores a count per column
        dims[1] = 0;
    size_t count = 1;
    for (size_t d : dims)
        count *= d;
    mxArray* a;
    sparsecopy stored;
    if (sparse) {
        size_t m = dims[0], n = dims[1];
        stored.jc.assign(n + 1, 0);
        for (size_t c = 0; c < n; ++c) {
            uint8_t rows = b.next();
            for (size_t r = 0; r < m && r < 8; ++r)
                if (rows & (1u << r)) {
                    stored.ir.push_back(r);
                    stored.pr.push_back(value(b));
                }
            stored.jc[c + 1] = stored.ir.size();
        }
        a = mxhost_create_sparse(classid, complex, m, n, stored.jc.data(),
                                 stored.ir.empty() ? nullptr : stored.ir.data(),
                                 stored.pr.empty() ? nullptr : stored.pr.data());
    } else {
        a = mxhost_create(classid, complex, ndims, dims.data());
        if (classid == mxhost_double)
            for (size_t k = 0; k < count; ++k)
                static_cast<double*>(mxhost_data(a))[k] = value(b);
    }
    g_made.push_back(a);
    g_sparse.push_back(std::move(stored));
    return a;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

[[maybe_unused]] size_t rows(const mxArray* a) { return mxhost_dims(a)[0]; }
[[maybe_unused]] size_t cols(const mxArray* a)
{
    size_t n = 1;
    for (size_t d = 1; d < mxhost_ndims(a); ++d)
        n *= mxhost_dims(a)[d];
    return n;
}
[[maybe_unused]] size_t numel(const mxArray* a) { return rows(a) * cols(a); }
[[maybe_unused]] const double* data(const mxArray* a) { return static_cast<const double*>(mxhost_data(const_cast<mxArray*>(a))); }

// A 1-based index that the module accepted, 0-based.
[[maybe_unused]] size_t index(const mxArray* v, size_t k) { return static_cast<size_t>(data(v)[k] + 0.1) - 1; }

[[maybe_unused]] void expectshape(const mxArray* y, size_t m, size_t n)
{
    if (!y || mxhost_ndims(y) != 2 || rows(y) != m || cols(y) != n)
        fail("result shape");
}

[[maybe_unused]] void expectsame(const double* got, const std::vector<double>& want)
{
    if (!samebits(got, want.data(), want.size()))
        fail("result differs from the direct evaluation");
}

// A direct evaluation of the successful call's result, in every call form.
void checkresult([[maybe_unused]] int nlhs, [[maybe_unused]] const std::vector<mxArray*>& in, mxArray** out)
{
    [[maybe_unused]] const mxArray* y = out[0];
#if defined(MIXFILT_FUZZ_TALLMIX)
    // A(:, COLS) * X or A(ROWS, COLS) * X, terms in COLS order.
    const bool rowsgiven = in.size() == 4;
    const mxArray* a = in[0];
    const mxArray* c = in[rowsgiven ? 2 : 1];
    const mxArray* x = in[rowsgiven ? 3 : 2];
    const size_t m = rows(a), r = rowsgiven ? numel(in[1]) : m;
    std::vector<double> want(r, 0.0);
    for (size_t i = 0; i < numel(c); ++i)
        for (size_t j = 0; j < r; ++j) {
            const size_t row = rowsgiven ? index(in[1], j) : j;
            want[j] = static_cast<double>(madd(want[j], data(a)[row + index(c, i) * m], data(x)[i]));
        }
    expectshape(y, r, 1);
    expectsame(data(y), want);
#elif defined(MIXFILT_FUZZ_WIDEMIX)
    // X' * A(ROWS, :) or X' * A(ROWS, COLS), terms in ROWS order.
    const bool colsgiven = in.size() == 4;
    const mxArray* x = in[0];
    const mxArray* a = in[1];
    const mxArray* r = in[2];
    const size_t m = rows(a), n = colsgiven ? numel(in[3]) : cols(a);
    std::vector<double> want(n, 0.0);
    for (size_t j = 0; j < n; ++j) {
        const size_t col = colsgiven ? index(in[3], j) : j;
        for (size_t k = 0; k < numel(r); ++k)
            want[j] = static_cast<double>(madd(want[j], data(a)[index(r, k) + col * m], data(x)[k]));
    }
    expectshape(y, 1, n);
    expectsame(data(y), want);
#elif defined(MIXFILT_FUZZ_BROADPLUS)
    const size_t m = rows(in[0]), n = cols(in[0]);
    std::vector<double> want(m * n);
    for (size_t k = 0; k < m * n; ++k)
        want[k] = data(in[0])[k] + data(in[1])[k / m];
    expectshape(y, m, n);
    expectsame(data(y), want);
#elif defined(MIXFILT_FUZZ_CSCSLICE)
    // The values that A stores in row J, by column, and their 1-based column numbers.
    const sparsecopy& a = g_sparse[0];
    const size_t r = static_cast<size_t>(data(in[1])[0] + 0.01) - 1;
    std::vector<double> values, columns;
    for (size_t c = 0; c + 1 < a.jc.size(); ++c)
        for (size_t k = a.jc[c]; k < a.jc[c + 1]; ++k)
            if (a.ir[k] == r) {
                values.push_back(a.pr[k]);
                columns.push_back(static_cast<double>(c + 1));
            }
    expectshape(y, 1, values.size());
    expectsame(data(y), values);
    if (nlhs == 2) {
        expectshape(out[1], 1, columns.size());
        expectsame(data(out[1]), columns);
    }
#elif defined(MIXFILT_FUZZ_LATFILT) || defined(MIXFILT_FUZZ_LATFILTS)
    const size_t m = rows(in[0]), n = cols(in[0]), p = rows(in[1]), q = cols(in[1]);
    std::vector<double> want(m * n, 0.0);
    if (p != 0 && q != 0) {         // a filter without taps gives zeros
#if defined(MIXFILT_FUZZ_LATFILT)
        ref_latfilt(data(in[0]), m, n, data(in[1]), p, q, data(in[2]), want.data());
#else
        ref_latfiltS(data(in[0]), m, n, data(in[1]), p, q, data(in[2]), want.data());
#endif
    }
    expectshape(y, m, n);
    expectsame(data(y), want);
#elif defined(MIXFILT_FUZZ_DILFILT)
    // Valid counts in 128 bits: taps times step may pass 2^63 when the module refused the call,
    // and a result the module made must have the counts exactly.
    const size_t m = rows(in[0]), n = cols(in[0]), p = rows(in[1]), q = cols(in[1]);
    const double* l = data(in[2]);
    const int64_t s11 = static_cast<int64_t>(l[0]), s22 = static_cast<int64_t>(l[3]);
    auto valid = [](size_t count, size_t taps, int64_t step) {
        const __int128 v = static_cast<__int128>(count) - static_cast<__int128>(taps) * step + 1;
        return v < 0 ? __int128{0} : v;
    };
    const __int128 my = valid(m, p, s22), ny = valid(n, q, s11);
    if (static_cast<__int128>(rows(y)) != my || static_cast<__int128>(cols(y)) != ny || mxhost_ndims(y) != 2)
        fail("result shape");
    std::vector<double> want(rows(y) * cols(y), 0.0);
    if (p != 0 && q != 0 && !want.empty())
        ref_dilfilt(data(in[0]), m, n, data(in[1]), p, q, s11, s22, want.data());
    expectsame(data(y), want);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n)
{
    // Results as large as a dimension near a limit asks for would be real memory: the host
    // refuses what passes 64 MiB, as one with that much memory left would.
    mxhost_set_memory(size_t{64} << 20);
    bytes b{p, n};
    uint8_t counts = b.next();
    int nrhs = counts % 6;
    int nlhs = (counts / 6) % 4;
    std::vector<mxArray*> in;
    for (int k = 0; k < nrhs; ++k)
        in.push_back(makearray(b));
    std::vector<const mxArray*> cin(in.begin(), in.end());
    mxArray* out[4] = {nullptr, nullptr, nullptr, nullptr};
    int failed = mexhost_call(mexFunction, nlhs, nrhs, cin.data(), out);
    if (*mxhost_faults())
        fail(mxhost_faults());
    if (failed) {
        if (mexhost_messages() != 1)
            fail("a failed call must report exactly one message");
        for (mxArray* o : out)
            if (o)
                fail("a failed call left an output");
    } else {
        if (!out[0])
            fail("output slot 1 empty after a successful call");
        checkresult(nlhs, in, out);
    }
    for (mxArray* o : out)
        if (o)
            mxhost_destroy(o);
    for (mxArray* a : g_made)
        mxhost_destroy(a);
    g_made.clear();
    g_sparse.clear();
    if (mxhost_live_arrays() != 0)
        fail("arrays left alive");
    return 0;
}
