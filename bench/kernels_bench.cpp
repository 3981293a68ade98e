// Timings of the kernels on fixed workloads, and the machine limits they are read against.
//
// Kernel counters: GB/s of the bytes a kernel must touch (64-byte lines where it gathers)
// or GFLOP/s of the true taps (one multiply and one add each). Limit counters: the
// single-thread read bandwidth of a 512 MiB array, a copy with streaming stores, and the
// peak of a multiply-then-add loop (never fused) on data in L1 at each vector width. Every
// kernel runs at each vector level that the processor has (level 0: the scalar loop), warm
// (the call repeated on the same inputs, which the caches keep between calls as far as they
// fit) and cold (each call after a read of an array many times the last-level cache, so that
// it finds its inputs in memory, as a call does after other work). Only the kernel call is
// timed, never its preparation or the sweep. A cold run is read against the limits that its
// own calls met (metlimits), a warm one against those measured at the run's start.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include <sys/mman.h>

#include "kernels/broadplus.hpp"
#include "kernels/cscslice.hpp"
#include "kernels/dilfilt.hpp"
#include "kernels/latfilt.hpp"
#include "kernels/latfiltS.hpp"
#include "kernels/tallmix.hpp"
#include "kernels/veclevel.hpp"
#include "kernels/vecops.hpp"
#include "kernels/widemix.hpp"

namespace {

typedef int64_t Index;              // the index type of the Octave builds

// Zero-filled, page-touched storage, so that no first-touch fault lands inside a timing.
std::vector<double> touched(size_t count, double value = 0.0)
{
    return std::vector<double>(count, value);
}

// What the host does to a result as a call starts: the modules create it with
// mxCreateDoubleMatrix, every element +0.0, just before their kernel fills it (or, for
// tallmix and widemix, adds into it). Run after a cold call's eviction, so that the call
// finds its result where that creation leaves it: in the caches when it fits them.
template <typename... Results>
auto created(Results&... y)
{
    return [&y...] { (std::fill(y.begin(), y.end(), 0.0), ...); };
}

std::vector<double> randoms(size_t count, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(count);
    for (double& e : v)
        e = u(rng);
    return v;
}

const size_t BIG = (size_t(512) << 20) / sizeof(double);    // 512 MiB of doubles

double* bigarray(double value, size_t count = BIG)
{
    void* p = nullptr;
    if (posix_memalign(&p, 64, count * sizeof(double)) != 0)
        std::abort();
    double* d = static_cast<double*>(p);
    std::fill(d, d + count, value);
    return d;
}

// The doubles of a register added up.
template <typename V>
double lanesum(const V& v)
{
    double lanes[sizeof(V) / sizeof(double)], sum = 0;
    std::memcpy(lanes, &v, sizeof v);
    for (double e : lanes)
        sum += e;
    return sum;
}

// Read bandwidth: the sum of the array with eight independent accumulators.
template <typename V>
MIXFILT_INLINE double readsum_width(const double* a, size_t count)
{
    const size_t w = sizeof(V) / sizeof(double);
    V s[8];
    for (V& e : s)
        e = V{};
    for (size_t i = 0; i < count; i += 8 * w)
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            V x;
            vload(&x, a + i + w * k);
            s[k] = s[k] + x;
        }
    for (int k = 1; k < 8; ++k)
        s[0] = s[0] + s[k];
    return lanesum(s[0]);
}

__attribute__((target("avx2"))) double readsum(const double* a, size_t count)
{
    return readsum_width<vec4>(a, count);
}

double readsum_sse2(const double* a, size_t count)
{
    return readsum_width<vec2>(a, count);
}

// The sum of an array, at the widest of the two widths the processor has.
double readall(const double* a, size_t count)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? readsum(a, count) : readsum_sse2(a, count);
}

// What a cold call finds: nothing of its inputs in any cache. A read of 256 MiB, eight
// times the 32 MiB last-level cache of the machine the figures were taken on (the size the
// system reports for it here is not to be trusted: a virtual machine), pushes every line of
// them out and leaves no dirty line of this sweep to be written back during the call.
const size_t SWEEPN = (size_t(256) << 20) / sizeof(double);

double* sweeparray()
{
    static double* sweep = bigarray(1.0, SWEEPN);
    return sweep;
}

void evict()
{
    benchmark::DoNotOptimize(readall(sweeparray(), SWEEPN));
}

// STREAM copy with streaming stores: b = a, 8 bytes read and 8 written per element, with
// the kernels' own streaming store.
template <typename V>
MIXFILT_INLINE void streamcopy_width(const double* a, double* b, size_t count)
{
    const size_t w = sizeof(V) / sizeof(double);
#pragma GCC unroll 2
    for (size_t i = 0; i < count; i += w) {
        V x;
        vload(&x, a + i);
        vstream(b + i, &x);
    }
    vstreamed();
}

__attribute__((target("avx"))) void streamcopy_avx(const double* a, double* b, size_t count)
{
    streamcopy_width<vec4>(a, b, count);
}

void streamcopy_sse2(const double* a, double* b, size_t count)
{
    streamcopy_width<vec2>(a, b, count);
}

// The copy at the widest of the two widths the processor has.
void streamcopy(const double* a, double* b, size_t count)
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        streamcopy_avx(a, b, count);
    else
        streamcopy_sse2(a, b, count);
}

// Multiply-then-add peak: acc[k] = acc[k] + a[i + k] * c over an L1-resident array, with
// twelve independent accumulators (unrolled, so that they stay in registers); two flops
// per element. The targets name no FMA, so the product is rounded and added by separate
// instructions, as in the kernels.
const size_t L1N = 1536;            // 12 KiB of doubles
const int ACC = 12;
const int SWEEPS = 64;
const double PEAKFLOPS = 2.0 * L1N * SWEEPS;            // the flops of one pass

double l1data[L1N + 8] __attribute__((aligned(64)));

void l1fill()
{
    for (size_t i = 0; i < L1N + 8; ++i)
        l1data[i] = 1.0 / static_cast<double>(i + 1);
}

// One vector width's loop.
template <typename V>
MIXFILT_INLINE double peak_width(const double* a, double c)
{
    const size_t w = sizeof(V) / sizeof(double);
    V s[ACC], cc;
    vsplat(&cc, c);
    for (V& e : s)
        e = V{};
    for (int r = 0; r < SWEEPS; ++r)
        for (size_t i = 0; i < L1N; i += w * ACC)
#pragma GCC unroll 16
            for (int k = 0; k < ACC; ++k) {
                V x;
                vload(&x, a + i + w * k);
                V product = x * cc;
                s[k] = s[k] + product;
            }
    for (int k = 1; k < ACC; ++k)
        s[0] = s[0] + s[k];
    return lanesum(s[0]);
}

// The scalar unit by its own instructions: written as plain doubles, the twelve sums would
// be packed into vector registers by the compiler.
double peak_scalar(const double* a, double c)
{
    __m128d s[ACC], cc = _mm_set_sd(c);
    for (__m128d& e : s)
        e = _mm_setzero_pd();
    for (int r = 0; r < SWEEPS; ++r)
        for (size_t i = 0; i < L1N; i += ACC)
#pragma GCC unroll 16
            for (int k = 0; k < ACC; ++k)
                s[k] = _mm_add_sd(s[k], _mm_mul_sd(_mm_load_sd(a + i + k), cc));
    for (int k = 1; k < ACC; ++k)
        s[0] = _mm_add_sd(s[0], s[k]);
    return _mm_cvtsd_f64(s[0]);
}

double peak_sse2(const double* a, double c)
{
    return peak_width<vec2>(a, c);
}

__attribute__((target("avx2"))) double peak_avx2(const double* a, double c)
{
    return peak_width<vec4>(a, c);
}

__attribute__((target("avx512f"))) double peak_avx512(const double* a, double c)
{
    return peak_width<vec8>(a, c);
}

// The peak loop of a vector level; none for NEON, which these loops do not build.
using peakloop = double (*)(const double*, double);
peakloop peakof(veclevel lv)
{
    switch (lv) {
    case vec_scalar: return peak_scalar;
    case vec_sse2: return peak_sse2;
    case vec_avx2: return peak_avx2;
    case vec_avx512: return peak_avx512;
    default: return nullptr;
    }
}

template <typename F>
double secondsof(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The limits that a cold run's own calls met, measured between them (0 where not
// measured): this machine's rates move by up to a half from one minute to the next (a
// virtual machine), so that the limits measured at the start of a run can lie far from
// what a later benchmark met. The sweep before each cold call reads 256 MiB as the read
// limit does, and is timed as that limit; a filter's cold run also times, after each
// call, PEAKPASSES passes of its level's peak loop and a streaming copy of the first 32
// MiB of the sweep (read a sweep ago, out of the caches) into memory of its own.
struct metlimits {
    double read = 0.0, copy = 0.0, peak = 0.0;
};
metlimits met;
const int PEAKPASSES = 50;
const size_t COPYN = (size_t(32) << 20) / sizeof(double);

// Times call() once per iteration (the benchmarks' manual time), after, for a cold run (the
// benchmark's second argument), evict(), and then prepare() (created: what the host does
// to the result as the call starts); neither of those is timed.
// Returns the seconds of all the timed calls, and leaves in met the limits that a cold run's
// calls met (arithmetic: a filter's, with the peak and the copy; the benchmark's first
// argument is its level).
template <typename Prepare, typename Call>
double timed(benchmark::State& state, Prepare prepare, Call call, bool arithmetic = false)
{
    const bool cold = state.range(1) != 0;
    const peakloop peak = arithmetic ? peakof(static_cast<veclevel>(state.range(0))) : nullptr;
    static double* copied = nullptr;
    if (cold)
        sweeparray();                                   // its first touch, not timed
    if (cold && peak && !copied)
        copied = bigarray(0.0, COPYN);
    if (peak)
        l1fill();
    double total = 0.0, sweeps = 0.0, peaks = 0.0, copies = 0.0;
    for (auto _ : state) {
        if (cold)
            sweeps += secondsof(evict);
        prepare();
        const double seconds = secondsof([&] {
            call();
            benchmark::ClobberMemory();
        });
        state.SetIterationTime(seconds);
        total += seconds;
        if (cold && peak) {
            peaks += secondsof([&] {
                for (int r = 0; r < PEAKPASSES; ++r)
                    benchmark::DoNotOptimize(peak(l1data, 0.5));
            });
            copies += secondsof([&] { streamcopy(sweeparray(), copied, COPYN); });
        }
    }
    met = {};
    const double calls = static_cast<double>(state.iterations());
    if (cold && sweeps > 0.0)
        met.read = 8e-9 * static_cast<double>(SWEEPN) * calls / sweeps;
    if (peaks > 0.0 && copies > 0.0) {
        met.peak = 1e-9 * PEAKFLOPS * PEAKPASSES * calls / peaks;
        met.copy = 16e-9 * static_cast<double>(COPYN) * calls / copies;
    }
    return total;
}

// count distinct 1-based indices out of 1 .. bound, in random order, as doubles.
std::vector<double> pick(Index count, Index bound, std::mt19937_64& rng)
{
    std::vector<double> all(static_cast<size_t>(bound));
    for (Index i = 0; i < bound; ++i)
        all[static_cast<size_t>(i)] = static_cast<double>(i + 1);
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(static_cast<size_t>(count));
    return all;
}

std::vector<Index> table(const std::vector<double>& v, Index bound)
{
    std::vector<Index> t(v.size());
    if (!mixtable<Index>(v.data(), static_cast<Index>(v.size()), bound, t.data()))
        std::abort();
    return t;
}

// The distinct 64-byte lines among the elements (row, column) of an M-row array at base.
double lines(const double* base, Index m, const std::vector<Index>& rows,
             const std::vector<Index>& cols)
{
    std::vector<uintptr_t> addr;
    addr.reserve(rows.size() * cols.size());
    for (Index c : cols)
        for (Index r : rows)
            addr.push_back(reinterpret_cast<uintptr_t>(base + c * m + r) / 64);
    std::sort(addr.begin(), addr.end());
    return 64.0 * static_cast<double>(std::unique(addr.begin(), addr.end()) - addr.begin());
}

std::vector<Index> iota(Index n)
{
    std::vector<Index> v(static_cast<size_t>(n));
    for (Index i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = i;
    return v;
}

// The vector level of the benchmark's argument; false (and the run skipped) when the
// processor or the build lacks it.
bool level(benchmark::State& state, veclevel* out)
{
    *out = static_cast<veclevel>(state.range(0));
    if (veclevel_has(*out))
        return true;
    state.SkipWithError("the processor or the build lacks this level");
    return false;
}

void rate(benchmark::State& state, const char* name, double perpass)
{
    state.counters[name] = benchmark::Counter(perpass * 1e-9 * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

const Index MA = 4000, NA = 4000;   // the dense matrix of tallmix and widemix

// The limits of this run, which the limit benchmarks measure first: the read limit (GB/s)
// and the multiply-then-add peak of each vector level (GFLOP/s; 0 where not measured).
double readlimit = 0.0;
double peaklimit[vec_neon + 1] = {};
double copylimit = 0.0;     // GB/s moved by the streaming copy: bytes read plus bytes written

// A kernel's rate in unit from the work of one call and the seconds of all the timed
// calls, and under name its fraction of limit, when that was measured.
void limitrate(benchmark::State& state, const char* unit, double perpass, double seconds, const char* name,
               double limit)
{
    rate(state, unit, perpass);
    if (limit > 0.0 && seconds > 0.0)
        state.counters[name] = perpass * 1e-9 * static_cast<double>(state.iterations()) / seconds / limit;
}

// A gather's rate (GB/s) and its fraction of the read limit (of_read): the limit that its
// cold calls met (printed as read), else the one measured at the run's start.
void gatherrate(benchmark::State& state, double bytes, double seconds)
{
    limitrate(state, "GB/s", bytes, seconds, "of_read", met.read > 0.0 ? met.read : readlimit);
    if (met.read > 0.0)
        state.counters["read"] = met.read;
}

// A filter's rate (GFLOP/s), its fraction of the peak (of_peak) and of its bound (of_bound):
// the longer of the peak's time for its flops and the copy limit's time for reading the
// image and writing the result once each. A small filter is bounded by memory: a 3 x 3
// filter does 18 flops an output and moves 16 bytes or more. The limits are those that its
// cold calls met (the peak printed as peak), else those measured at the run's start.
void filterrate(benchmark::State& state, veclevel lv, double flops, double bytes, double seconds)
{
    const double peak = met.peak > 0.0 ? met.peak : peaklimit[lv], copy = met.copy > 0.0 ? met.copy : copylimit;
    limitrate(state, "GFLOP/s", flops, seconds, "of_peak", peak);
    if (peak > 0.0 && copy > 0.0 && seconds > 0.0) {
        const double bound = std::max(flops / peak, bytes / copy) * 1e-9;
        state.counters["of_bound"] = bound * static_cast<double>(state.iterations()) / seconds;
    }
    if (met.peak > 0.0)
        state.counters["peak"] = met.peak;
}

// The dense matrix of tallmix and widemix, in the pages of the benchmark's third argument:
// 0, 4 KiB pages, as a host's arrays usually are (the system is asked not to merge them);
// 1, 2 MiB pages where the system grants them.
const double* densea(const benchmark::State& state)
{
    static const double* in[2] = {nullptr, nullptr};
    const int huge = state.range(2) != 0;
    if (!in[huge]) {
        const size_t page = size_t(2) << 20;
        const size_t bytes = (static_cast<size_t>(MA * NA) * sizeof(double) + page - 1) / page * page;
        void* p = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            std::abort();
        char* aligned = static_cast<char*>(p) + (page - reinterpret_cast<uintptr_t>(p) % page) % page;
        madvise(aligned, bytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
        std::mt19937_64 rng(1);
        const std::vector<double> values = randoms(static_cast<size_t>(MA * NA), rng);
        std::memcpy(aligned, values.data(), values.size() * sizeof(double));
        in[huge] = reinterpret_cast<const double*>(aligned);
    }
    return in[huge];
}

// ---- tallmix ----
void BM_tallmix_cols(benchmark::State& state)
{
    veclevel lv;
    if (!level(state, &lv))
        return;
    const double* a = densea(state);
    std::mt19937_64 rng(2);
    const Index l = 1000;
    std::vector<double> cols = pick(l, NA, rng), x = randoms(l, rng), y = touched(MA);
    const double seconds = timed(state, created(y), [&] {
        if (tallmix_cols_at<Index>(lv, a, MA, NA, cols.data(), l, x.data(), y.data()) != mix_ok)
            std::abort();
    });
    gatherrate(state, 8.0 * MA * l, seconds);
}

// ROWS in random order, or ascending (ordered): as a user's sorted list of rows.
void tallmix_rowscols_bench(benchmark::State& state, bool ordered)
{
    veclevel lv;
    if (!level(state, &lv))
        return;
    const double* a = densea(state);
    std::mt19937_64 rng(3);
    const Index l = 1000, r = 2000;
    std::vector<double> cols = pick(l, NA, rng), rows = pick(r, MA, rng), x = randoms(l, rng);
    if (ordered)
        std::sort(rows.begin(), rows.end());
    std::vector<double> y = touched(r);
    std::vector<Index> rowtable(r);
    const double bytes = lines(a, MA, table(rows, MA), table(cols, NA));
    const double seconds = timed(state, created(y), [&] {
        if (tallmix_rowscols_at<Index>(lv, a, MA, NA, rows.data(), r, rowtable.data(),
                                       cols.data(), l, x.data(), y.data()) != mix_ok)
            std::abort();
    });
    gatherrate(state, bytes, seconds);
}

void BM_tallmix_rowscols(benchmark::State& state)
{
    tallmix_rowscols_bench(state, false);
}

void BM_tallmix_rowscols_ordered(benchmark::State& state)
{
    tallmix_rowscols_bench(state, true);
}

// ---- widemix ----
void widemix_rows_bench(benchmark::State& state, bool ordered)
{
    veclevel lv;
    if (!level(state, &lv))
        return;
    const double* a = densea(state);
    std::mt19937_64 rng(4);
    const Index r = 1000;
    std::vector<double> rows = pick(r, MA, rng), x = randoms(r, rng), y = touched(NA);
    if (ordered)
        std::sort(rows.begin(), rows.end());
    std::vector<Index> rowtable = table(rows, MA);
    const double bytes = lines(a, MA, rowtable, iota(NA));
    const double seconds = timed(state, created(y),
          [&] { widemix_rows_at<Index>(lv, a, MA, NA, rowtable.data(), r, x.data(), y.data()); });
    gatherrate(state, bytes, seconds);
}

void BM_widemix_rows(benchmark::State& state)
{
    widemix_rows_bench(state, false);
}

void BM_widemix_rows_ordered(benchmark::State& state)
{
    widemix_rows_bench(state, true);
}

void BM_widemix_rowscols(benchmark::State& state)
{
    veclevel lv;
    if (!level(state, &lv))
        return;
    const double* a = densea(state);
    std::mt19937_64 rng(5);
    const Index r = 1000, l = 1000;
    std::vector<double> rows = pick(r, MA, rng), cols = pick(l, NA, rng), x = randoms(r, rng);
    std::vector<double> y = touched(l);
    std::vector<Index> rowtable = table(rows, MA), coltable = table(cols, NA);
    const double bytes = lines(a, MA, rowtable, coltable);
    const double seconds = timed(state, created(y), [&] {
        widemix_rowscols_at<Index>(lv, a, MA, rowtable.data(), r, coltable.data(), l,
                                   x.data(), y.data());
    });
    gatherrate(state, bytes, seconds);
}

// ---- cscslice: 100000 x 100000, 10 entries in each column at distinct random rows ----
void BM_cscslice(benchmark::State& state)
{
    veclevel lv;
    if (!level(state, &lv))
        return;
    const Index m = 100000, n = 100000, per = 10;
    std::mt19937_64 rng(6);
    std::uniform_int_distribution<Index> row(0, m - 1);
    std::vector<Index> jc(static_cast<size_t>(n + 1)), ir;
    ir.reserve(static_cast<size_t>(n * per));
    for (Index c = 0; c < n; ++c) {
        jc[static_cast<size_t>(c)] = static_cast<Index>(ir.size());
        std::vector<Index> col;
        while (static_cast<Index>(col.size()) < per) {
            Index r = row(rng);
            if (std::find(col.begin(), col.end(), r) == col.end())
                col.push_back(r);
        }
        std::sort(col.begin(), col.end());
        ir.insert(ir.end(), col.begin(), col.end());
    }
    const Index nnz = static_cast<Index>(ir.size());
    jc[static_cast<size_t>(n)] = nnz;
    std::vector<double> pr = randoms(static_cast<size_t>(nnz), rng);
    const Index r = m / 2;
    const Index k = cscslice_count<Index>(ir.data(), nnz, r);
    std::vector<double> vals = touched(static_cast<size_t>(k) + 1), cols = touched(static_cast<size_t>(k) + 1);

    // The bytes touched: all of ir twice (the count, then the fill's scan for the row) and
    // the line of pr of each entry found (the few lines of jc searched are not counted).
    const double bytes = 16.0 * static_cast<double>(nnz) + 64.0 * static_cast<double>(k);

    timed(state, created(vals, cols), [&] {
        Index kk = cscslice_count_at<Index>(lv, ir.data(), nnz, r);
        cscslice_fill_at<Index>(lv, n, jc.data(), ir.data(), pr.data(), r, kk, vals.data(), cols.data());
    });
    state.counters["hits"] = static_cast<double>(k);
    rate(state, "GB/s", bytes);
}

// ---- broadplus: X 4000 x 4000, read once and Y written once ----
void BM_broadplus(benchmark::State& state)
{
    veclevel lv;
    if (!level(state, &lv))
        return;
    std::mt19937_64 rng(7);
    const Index m = 4000, n = 4000;
    std::vector<double> x = randoms(static_cast<size_t>(m * n), rng), v = randoms(n, rng);
    std::vector<double> y = touched(static_cast<size_t>(m * n));
    timed(state, created(y), [&] { broadplus_at<Index>(lv, x.data(), m, n, v.data(), y.data()); });
    rate(state, "GB/s", 16.0 * m * n);
}

// ---- the filters: 9 x 9 taps each on the workloads ----
const int32_t FP = 9, FQ = 9;

// latfiltS or latfilt on a side x side image with a taps x taps filter, L stored as lambda
// (rows: an image of that many rows and side columns).
template <typename Plan>
void periodic_bench(benchmark::State& state, uint64_t seed, const double (&lambda)[4],
                    latstatus (*setup)(const double*, int64_t, int64_t, Plan*),
                    void (*run)(veclevel, const double*, int32_t, int32_t, const double*, int32_t, int32_t,
                                const Plan*, double*),
                    int32_t side, int32_t taps = FP, int32_t rows = 0)
{
    veclevel lv;
    if (!level(state, &lv))
        return;
    std::mt19937_64 rng(seed);
    const int32_t m = rows > 0 ? rows : side, n = side;
    std::vector<double> x = randoms(static_cast<size_t>(m) * n, rng), h = randoms(static_cast<size_t>(taps * taps), rng);
    std::vector<double> y = touched(static_cast<size_t>(m) * n);
    Plan plan;
    if (setup(lambda, taps, taps, &plan) != lat_ok)
        std::abort();
    const double seconds =
        timed(state, created(y), [&] { run(lv, x.data(), m, n, h.data(), taps, taps, &plan, y.data()); }, true);
    filterrate(state, lv, 2.0 * taps * taps * m * n, 16.0 * m * n, seconds);
}

// The lattices of the filters at step k: latfiltS and dilfilt diag(k, k), latfilt
// [k 1; -1 k] (at step 1 the workload's), each stored by columns.
struct steplattice {
    double lambda[4];
};
steplattice diagonal(int64_t k)
{
    return {{static_cast<double>(k), 0, 0, static_cast<double>(k)}};
}
steplattice skewed(int64_t k)
{
    return {{static_cast<double>(k), -1, 1, static_cast<double>(k)}};
}

void BM_latfiltS(benchmark::State& state)
{
    periodic_bench<latfiltS_plan>(state, 8, diagonal(2).lambda, latfiltS_setup, latfiltS_at, 512);
}

// The same with a filter of the third argument's side.
void BM_latfiltS_taps(benchmark::State& state)
{
    periodic_bench<latfiltS_plan>(state, 8, diagonal(2).lambda, latfiltS_setup, latfiltS_at, 512,
                                  static_cast<int32_t>(state.range(2)));
}

void BM_latfilt(benchmark::State& state)
{
    periodic_bench<latfilt_plan>(state, 9, skewed(1).lambda, latfilt_setup, latfilt_at, 512);
}

void BM_latfilt_taps(benchmark::State& state)
{
    periodic_bench<latfilt_plan>(state, 9, skewed(1).lambda, latfilt_setup, latfilt_at, 512,
                                 static_cast<int32_t>(state.range(2)));
}

// The same on an image of as many samples, with the third argument's rows (512 * 512 /
// rows columns) and the fourth's filter side: at 512 rows every column starts 4 KiB after
// the one before, so that the first-level cache holds the rows that a block reads across
// columns in a few of its sets only.
void BM_latfiltS_rows(benchmark::State& state)
{
    const int32_t rows = static_cast<int32_t>(state.range(2));
    periodic_bench<latfiltS_plan>(state, 8, diagonal(2).lambda, latfiltS_setup, latfiltS_at, 512 * 512 / rows,
                                  static_cast<int32_t>(state.range(3)), rows);
}

void BM_latfilt_rows(benchmark::State& state)
{
    const int32_t rows = static_cast<int32_t>(state.range(2));
    periodic_bench<latfilt_plan>(state, 9, skewed(1).lambda, latfilt_setup, latfilt_at, 512 * 512 / rows,
                                 static_cast<int32_t>(state.range(3)), rows);
}

// dilfilt on a side x side image with a taps x taps filter at step k.
void dilfilt_bench(benchmark::State& state, int64_t side, int64_t taps = FP, int64_t k = 2)
{
    veclevel lv;
    if (!level(state, &lv))
        return;
    std::mt19937_64 rng(10);
    const int64_t m = side, n = side;
    std::vector<double> x = randoms(static_cast<size_t>(m * n), rng), h = randoms(static_cast<size_t>(taps * taps), rng);
    dilfilt_plan plan;
    if (dilfilt_setup(diagonal(k).lambda, m, n, taps, taps, &plan) != lat_ok)
        std::abort();
    std::vector<double> y = touched(static_cast<size_t>(plan.my * plan.ny));
    const double seconds =
        timed(state, created(y), [&] { dilfilt_at(lv, x.data(), m, n, h.data(), taps, taps, &plan, y.data()); }, true);
    filterrate(state, lv, 2.0 * taps * taps * static_cast<double>(plan.my * plan.ny),
               8.0 * static_cast<double>(m * n + plan.my * plan.ny), seconds);
}

void BM_dilfilt(benchmark::State& state)
{
    dilfilt_bench(state, 1024);
}

void BM_dilfilt_taps(benchmark::State& state)
{
    dilfilt_bench(state, 1024, state.range(2));
}

// The filters' cold sweep at the widest level: image sides 64 to 4096, filters 3 x 3 to
// 33 x 33, steps 1 to 4 (arguments side, taps, step after level and cold). Each point's
// of_bound says how near it comes to the longer of its arithmetic and its memory traffic.
void BM_latfiltS_grid(benchmark::State& state)
{
    periodic_bench<latfiltS_plan>(state, 8, diagonal(state.range(4)).lambda, latfiltS_setup, latfiltS_at,
                                  static_cast<int32_t>(state.range(2)), static_cast<int32_t>(state.range(3)));
}

void BM_latfilt_grid(benchmark::State& state)
{
    periodic_bench<latfilt_plan>(state, 9, skewed(state.range(4)).lambda, latfilt_setup, latfilt_at,
                                 static_cast<int32_t>(state.range(2)), static_cast<int32_t>(state.range(3)));
}

void BM_dilfilt_grid(benchmark::State& state)
{
    dilfilt_bench(state, state.range(2), state.range(3), state.range(4));
}

// ---- machine limits ----
void BM_limit_read(benchmark::State& state)
{
    double* a = bigarray(1.0);
    const double seconds = secondsof([&] {
        for (auto _ : state)
            benchmark::DoNotOptimize(readall(a, BIG));
    });
    readlimit = 8e-9 * static_cast<double>(BIG) * static_cast<double>(state.iterations()) / seconds;
    rate(state, "GB/s", 8.0 * static_cast<double>(BIG));
    std::free(a);
}

void BM_limit_streamcopy(benchmark::State& state)
{
    double* a = bigarray(1.0);
    double* b = bigarray(0.0);
    const double seconds = secondsof([&] {
        for (auto _ : state) {
            streamcopy(a, b, BIG);
            benchmark::ClobberMemory();
        }
    });
    copylimit = 16e-9 * static_cast<double>(BIG) * static_cast<double>(state.iterations()) / seconds;
    rate(state, "GB/s", 16.0 * static_cast<double>(BIG));
    std::free(a);
    std::free(b);
}

bool always() { return true; }
bool has_avx2() { return __builtin_cpu_supports("avx2"); }
bool has_avx512() { return __builtin_cpu_supports("avx512f"); }

// With off 1, every load starts one double past a line's start, so that each 64-byte load
// straddles two lines, and every second 32-byte one: what the filters' steps whose samples
// each feed one or two multiplies meet (the narrow chains, a chain's steps that reach one
// or two of its blocks), the taps of a filter column lying one row step apart. Printed
// against the peak of the aligned loop (of_peak) and not taken as the peak.
void BM_limit_peak(benchmark::State& state, double (*peak)(const double*, double), bool (*supported)(),
                   veclevel lv, size_t off)
{
    if (!supported()) {
        state.SkipWithError("the CPU lacks this width");
        return;
    }
    l1fill();
    const double seconds = secondsof([&] {
        for (auto _ : state)
            benchmark::DoNotOptimize(peak(l1data + off, 0.5));
    });
    if (off == 0)
        peaklimit[lv] = 1e-9 * PEAKFLOPS * static_cast<double>(state.iterations()) / seconds;
    limitrate(state, "GFLOP/s", PEAKFLOPS, seconds, "of_peak", off == 0 ? 0.0 : peaklimit[lv]);
}

}  // namespace

// The kernels run at each vector level (0 scalar, 1 SSE2, 2 AVX2, 3 AVX-512, 4 NEON), warm
// (cold:0) and cold (cold:1), each call timed by itself. A cold run is a fixed number of calls: the
// untimed sweep before each would otherwise take most of the run's time on the short calls.
const int COLDCALLS = 30;
#define ALLLEVELS benchmark::CreateDenseRange(vec_scalar, vec_neon, 1)
#define LEVELS(cold) ArgNames({"level", "cold"})->ArgsProduct({ALLLEVELS, {cold}})->UseManualTime()
#define KERNEL(f) \
    BENCHMARK(f)->LEVELS(0)->Unit(benchmark::kMillisecond); \
    BENCHMARK(f)->LEVELS(1)->Iterations(COLDCALLS)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_limit_read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_limit_streamcopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_limit_peak, scalar, peak_scalar, always, vec_scalar, 0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_limit_peak, sse2, peak_sse2, always, vec_sse2, 0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_limit_peak, avx2, peak_avx2, has_avx2, vec_avx2, 0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_limit_peak, avx512, peak_avx512, has_avx512, vec_avx512, 0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_limit_peak, avx2_offset, peak_avx2, has_avx2, vec_avx2, 1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_limit_peak, avx512_offset, peak_avx512, has_avx512, vec_avx512, 1)->Unit(benchmark::kMicrosecond)->UseRealTime();
// The gathers cold with A in 4 KiB pages and in 2 MiB pages (huge:0, huge:1); each prints
// its fraction of the run's read limit (of_read).
#define GATHER(f) \
    BENCHMARK(f)->ArgNames({"level", "cold", "huge"})->ArgsProduct({ALLLEVELS, {0}, {0}})->UseManualTime()->Unit(benchmark::kMillisecond); \
    BENCHMARK(f)->ArgNames({"level", "cold", "huge"})->ArgsProduct({ALLLEVELS, {1}, {0, 1}})->UseManualTime()->Iterations(COLDCALLS)->Unit(benchmark::kMillisecond)
GATHER(BM_tallmix_cols);
GATHER(BM_tallmix_rowscols);
GATHER(BM_widemix_rows);
GATHER(BM_widemix_rowscols);
// The row-table forms with ROWS ascending, cold, A in 4 KiB pages.
#define ORDERED ArgNames({"level", "cold", "huge"})->ArgsProduct({ALLLEVELS, {1}, {0}})->UseManualTime()->Iterations(COLDCALLS)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_tallmix_rowscols_ordered)->ORDERED;
BENCHMARK(BM_widemix_rows_ordered)->ORDERED;
KERNEL(BM_cscslice);
KERNEL(BM_broadplus);
KERNEL(BM_latfiltS);
KERNEL(BM_latfilt);
KERNEL(BM_dilfilt);

// And over filter sides 3 to 33 on the workloads' images.
#define TAPS ArgNames({"level", "cold", "taps"})->ArgsProduct({{veclevel_best()}, {1}, {3, 5, 9, 17, 33}})->UseManualTime()->Iterations(COLDCALLS)
BENCHMARK(BM_latfiltS_taps)->TAPS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_latfilt_taps)->TAPS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dilfilt_taps)->TAPS->Unit(benchmark::kMillisecond);
// And on images of 512 and of 520 rows.
#define ROWS ArgNames({"level", "cold", "rows", "taps"})->ArgsProduct({{veclevel_best()}, {1}, {512, 520}, {9, 17}})->UseManualTime()->Iterations(COLDCALLS)
BENCHMARK(BM_latfiltS_rows)->ROWS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_latfilt_rows)->ROWS->Unit(benchmark::kMillisecond);

// The cold sweep of the filters, each point called COLDCALLS times or, where its calls
// would take longer than a quarter of a second together, at least three times.
int gridpoints()
{
    const struct {
        const char* name;
        void (*f)(benchmark::State&);
        bool valid;                                     // the result is the valid region
    } filters[] = {{"BM_latfiltS_grid", BM_latfiltS_grid, false},
                   {"BM_latfilt_grid", BM_latfilt_grid, false},
                   {"BM_dilfilt_grid", BM_dilfilt_grid, true}};
    for (const auto& f : filters)
        for (int64_t side : {64, 256, 1024, 4096})
            for (int64_t taps : {3, 5, 9, 17, 33})
                for (int64_t k = 1; k <= 4; ++k) {
                    const int64_t out = f.valid ? side - taps * k + 1 : side;
                    if (out <= 0)
                        continue;                       // no valid output to time
                    // About 50 GFLOP/s or 20 GB/s, whichever takes longer.
                    const double guess = std::max(2.0 * taps * taps * out * out / 50e9, 16.0 * side * side / 20e9);
                    const int64_t calls = std::clamp<int64_t>(static_cast<int64_t>(0.25 / guess), 3, COLDCALLS);
                    benchmark::RegisterBenchmark(f.name, f.f)
                        ->ArgNames({"level", "cold", "side", "taps", "step"})
                        ->Args({veclevel_best(), 1, side, taps, k})
                        ->UseManualTime()
                        ->Iterations(calls)
                        ->Unit(benchmark::kMillisecond);
                }
    return 0;
}
const int gridregistered = gridpoints();

BENCHMARK_MAIN();
