// Test-side access to the stand-in host.
#include "hostcall.hpp"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#if defined(_WIN32)
#include <windows.h>
#elif defined(MIXFILT_PLATFORM_I686)
#include "host/peloader.hpp"
#else
#include <dlfcn.h>
#endif

namespace {

// Arrays in creation order; releaseall destroys each and empties the list, so the next test case
// starts with none.
std::vector<mxArray*> g_made;

// Registers the array for releaseall and returns the same pointer, so each builder can wrap its
// create call in it.
mxArray* keep(mxArray* a)
{
    g_made.push_back(a);
    return a;
}

#if defined(MIXFILT_PLATFORM_I686)
// The .mexw32 files run through the host's PE loader: each is loaded once, as a host
// would, and unloaded (its DLL close-down run) when the test program ends.
std::map<std::string, pemodule*> g_modules;

// Registered with atexit by loadmodule, so every module loaded during the run has its close-down
// run once at program end.
void unloadall()
{
    for (auto& m : g_modules)
        pe_unload(m.second);
    g_modules.clear();
}

// Loads each module at most once and serves later requests from g_modules; on failure it throws
// with the loader's error text and caches nothing.
pemodule* loadmodule(const std::string& module)
{
    auto known = g_modules.find(module);
    if (known != g_modules.end())
        return known->second;
    std::string error;
    pemodule* m = pe_load(std::string(MIXFILT_MODULE_DIR) + "/" + module + MIXFILT_MODULE_EXT, &error);
    if (!m)
        throw std::runtime_error(error);
    // Checked before the insert below, so atexit is registered only on the first successful load.
    if (g_modules.empty())
        std::atexit(unloadall);
    g_modules[module] = m;
    return m;
}

// The name that the deliverables table gives the module's entry: MIXFILT_ENTRY_NAMES holds
// "<module>=<export>" for every module of the platform, separated by spaces.
std::string entryname(const std::string& module)
{
    // The "=" in the compared prefix keeps one name from matching a longer one: with "a=x ab=y",
    // module "a" matches only "a=x" and gets "x".
    std::istringstream names(MIXFILT_ENTRY_NAMES);
    for (std::string pair; names >> pair;)
        if (pair.compare(0, module.size() + 1, module + "=") == 0)
            return pair.substr(module.size() + 1);
    throw std::runtime_error("no export name for " + module);
}
#endif

}  // namespace

void* loadsymbol(const std::string& module, const char* symbol)
{
#if defined(MIXFILT_PLATFORM_I686)
    return pe_export(loadmodule(module), symbol);
#else
    std::string path = std::string(MIXFILT_MODULE_DIR) + "/" + module + MIXFILT_MODULE_EXT;
#if defined(_WIN32)
    // The path becomes a drive-Z path with backslashes: "/d/f" becomes "Z:\d\f".
    std::string dos = "Z:" + path;
    for (char& c : dos)
        if (c == '/')
            c = '\\';
    HMODULE h = LoadLibraryA(dos.c_str());
    if (!h)
        throw std::runtime_error("cannot load " + dos);
    FARPROC f = GetProcAddress(h, symbol);
    void* p;
    // Copies the function pointer's bits into a void*, since the language gives no direct cast
    // between function and object pointers.
    std::memcpy(&p, &f, sizeof p);
    return p;
#else
    // RTLD_NOW resolves every symbol at load, so an unresolved import fails here with dlerror's
    // text rather than during a call.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        throw std::runtime_error(std::string("cannot load ") + dlerror());
    return dlsym(h, symbol);
#endif
#endif
}

mexentry loadentry(const std::string& module)
{
#if defined(MIXFILT_PLATFORM_I686)
    // Found as a Windows host finds it: at ordinal 1, which must be the export by its name.
    const std::string name = entryname(module);
    void* f = pe_export_ordinal(loadmodule(module), 1);
    // A missing export at ordinal 1 and one that differs from the named export both end in the
    // same error.
    if (!f || f != loadsymbol(module, name.c_str()))
        throw std::runtime_error(module + ": the export at ordinal 1 is not " + name);
#else
    void* f = loadsymbol(module, "mexFunction");
    if (!f)
        throw std::runtime_error("no mexFunction in " + module);
#endif
    mexentry entry;
    std::memcpy(&entry, &f, sizeof entry);
    return entry;
}

hostresult hostcall(mexentry entry, int nlhs, const std::vector<mxArray*>& inputs)
{
    hostresult r;
    std::vector<const mxArray*> in(inputs.begin(), inputs.end());
    // At least one slot even when nlhs is 0, so a module may always write slot 1.
    r.out.assign(static_cast<size_t>(nlhs > 1 ? nlhs : 1), nullptr);
    // With no inputs the host gets a null array pointer rather than the data of an empty vector.
    r.failed = mexhost_call(entry, nlhs, static_cast<int>(in.size()), in.empty() ? nullptr : in.data(),
                            r.out.data()) != 0;
    r.message = mexhost_message();
    r.messages = mexhost_messages();
    r.faults = mxhost_faults();
    r.printed = mexhost_printed();
    for (int k = 0; k < mxhost_trace_count(); ++k)
        r.trace.push_back(mxhost_trace_entry(k));
    // Outputs join the kept arrays so releaseall frees them with the inputs; empty slots are
    // skipped.
    for (mxArray* a : r.out)
        if (a)
            keep(a);
    return r;
}

mxArray* darray(const std::vector<size_t>& dims, const std::vector<double>& values)
{
    mxArray* a = keep(mxhost_create(mxhost_double, 0, static_cast<int>(dims.size()), dims.data()));
    // Without values the data stays as the host created it; given values must not outnumber the
    // elements.
    if (!values.empty())
        std::memcpy(mxhost_data(a), values.data(), values.size() * sizeof(double));
    return a;
}

mxArray* dmatrix(size_t m, size_t n, const std::vector<double>& values)
{
    return darray({m, n}, values);
}

mxArray* drow(const std::vector<double>& values) { return dmatrix(1, values.size(), values); }
mxArray* dcol(const std::vector<double>& values) { return dmatrix(values.size(), 1, values); }
mxArray* dscalar(double v) { return dmatrix(1, 1, {v}); }

mxArray* classarray(int classid, const std::vector<size_t>& dims)
{
    return keep(mxhost_create(classid, 0, static_cast<int>(dims.size()), dims.data()));
}

mxArray* complexmatrix(size_t m, size_t n, const std::vector<double>& values)
{
    size_t dims[2] = {m, n};
    mxArray* a = keep(mxhost_create(mxhost_double, 1, 2, dims));
    if (!values.empty())
        std::memcpy(mxhost_data(a), values.data(), values.size() * sizeof(double));
    return a;
}

mxArray* sparsematrix(size_t m, size_t n, const std::vector<triplet>& entries, int classid, bool complex)
{
    // Entries are given column by column, rows ascending within a column.
    std::vector<size_t> jc(n + 1, 0), ir;
    std::vector<double> pr;
    // Counts entries per column one slot ahead, then sums: entries in columns 0, 1, 1 with n = 2
    // give {0, 1, 2}, then jc = {0, 1, 3}.
    for (const triplet& t : entries)
        ++jc[t.col + 1];
    for (size_t c = 0; c < n; ++c)
        jc[c + 1] += jc[c];
    // Rows and values go in the order given, which is why entries must already be column by
    // column.
    for (const triplet& t : entries) {
        ir.push_back(t.row);
        pr.push_back(t.value);
    }
    return keep(mxhost_create_sparse(classid, complex ? 1 : 0, m, n, jc.data(), ir.data(), pr.data()));
}

mxArray* named(mxArray* a, const char* name)
{
    mxhost_name(a, name);
    return a;
}

void releaseall()
{
    for (mxArray* a : g_made)
        mxhost_destroy(a);
    g_made.clear();
}

size_t rowsof(const mxArray* a) { return mxhost_dims(a)[0]; }

// Every dimension after the first is folded into the columns: a 2 x 3 x 4 array gives 12.
size_t colsof(const mxArray* a)
{
    size_t n = 1;
    for (size_t d = 1; d < mxhost_ndims(a); ++d)
        n *= mxhost_dims(a)[d];
    return n;
}

std::vector<double> valuesof(mxArray* a)
{
    const double* p = static_cast<const double*>(mxhost_data(a));
    // Reads rows times columns doubles from the data pointer, the real values only.
    return std::vector<double>(p, p + rowsof(a) * colsof(a));
}

void expect_limits(mexentry entry, const std::vector<limitcase>& cases)
{
    for (const auto& c : cases) {
        hostresult r = hostcall(entry, 1, c.inputs());
        // A non-empty message means the case must fail with exactly that text; the result's size
        // is then not checked.
        if (!c.message.empty()) {
            EXPECT_TRUE(r.failed) << c.label;
            EXPECT_EQ(r.message, c.message) << c.label;
        } else {
            ASSERT_FALSE(r.failed) << c.label << ": " << r.message;
            EXPECT_EQ(rowsof(r.out[0]), c.ym) << c.label;
            EXPECT_EQ(colsof(r.out[0]), c.yn) << c.label;
            // Elements are read only for a non-empty result, so the empty results of 2^31 or more
            // rows never have their data touched.
            if (c.ym * c.yn != 0) {
                EXPECT_EQ(valuesof(r.out[0]), std::vector<double>(c.ym * c.yn, 0.0)) << c.label;
            }
        }
        EXPECT_EQ(r.faults, "") << c.label;
        releaseall();
    }
}
