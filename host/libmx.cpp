// Stand-in libmx: host arrays, queries, scratch memory, and a record of every operation.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include "mxarray.hpp"

namespace {

// newarray inserts and freearray erases; known accepts only arrays in this set, so a freed or
// stray pointer is recorded as a fault.
std::set<mxArray*> g_arrays;            // every live array
// Keyed by block address, holding the byte count asked of mxMalloc, which mxFree's trace entry
// prints; blocks made outside a call are not recorded.
std::map<void*, size_t> g_blocks;       // live mxMalloc blocks of the current call, by size
std::vector<std::string> g_trace;
std::string g_faults;
// True between mxhost_begin_call and mxhost_end_call; arrays made then are marked as the call's
// own and named.
bool g_incall = false;
int g_created = 0;                      // arrays created in the current call
size_t g_memory = 0;                    // most bytes of one array or block in a call; 0: any
// Set by mxhost_begin_call; libmex passes mexErrMsgTxt, which does not return.
void (*g_outofmemory)(const char*) = nullptr;   // the call's error exit

// A real host that cannot give the memory ends the call with its own error.
void checkmemory(size_t bytes)
{
    // No limit applies outside a call, with g_memory 0, or before an exit is set. With a limit of
    // 1000, a request for 200 doubles, 1600 bytes, ends the call.
    if (g_incall && g_memory && bytes > g_memory && g_outofmemory)
        g_outofmemory("Out of memory.");
}

size_t elementsize(int classid)
{
    switch (classid) {
    case mxhost_double: case mxhost_int64: case mxhost_uint64: return 8;
    case mxhost_single: case mxhost_int32: case mxhost_uint32: return 4;
    case mxhost_int16: case mxhost_uint16: case mxhost_char: return 2;
    case mxhost_cell: return sizeof(void*);
    // int8, uint8, logical and any unlisted class take one byte.
    default: return 1;
    }
}

size_t numel(const mxArray* a)
{
    size_t k = 1;
    // Any zero dimension makes the count 0.
    for (size_t d : a->dims)
        k *= d;
    return k;
}

mxArray* newarray(int classid, bool complex, const size_t* dims, int ndims)
{
    // A real host cannot make an array whose bytes a signed address difference does not
    // hold: record it and give no block, so that a module that writes to it still fails.
    bool empty = false, overflow = false;
    // Any zero dimension leaves bytes at 0, so the product below cannot overflow: a 0 x 2^62
    // double array takes no bytes.
    for (int k = 0; k < ndims; ++k)
        empty |= dims[k] == 0;
    size_t bytes = empty ? 0 : elementsize(classid);    // an empty array has no bytes
    for (int k = 0; k < ndims; ++k)
        overflow |= __builtin_mul_overflow(bytes, dims[k], &bytes);
    if (overflow || bytes > static_cast<size_t>(PTRDIFF_MAX)) {
        mxhost_fault("an array of more bytes than an address difference holds");
        bytes = 0;
    }
    // The check counts both blocks of a complex array, real and imaginary, together.
    checkmemory(complex ? bytes * 2 : bytes);           // before anything here needs undoing
    mxArray* a = new mxArray_tag();
    a->classid = classid;
    a->complex = complex;
    a->sparse = false;
    a->dims.assign(dims, dims + ndims);
    // One dimension is padded to two: {5} becomes 5 x 1.
    while (a->dims.size() < 2)
        a->dims.push_back(1);
    // {3, 4, 1, 1} becomes 3 x 4, while 3 x 1 stays, as the loop stops at two dimensions.
    while (a->dims.size() > 2 && a->dims.back() == 1)   // trailing singletons, as a real host drops them
        a->dims.pop_back();
    // calloc leaves every element zero, and at least one byte keeps pr non-null for an empty or
    // refused array.
    a->pr = std::calloc(bytes ? bytes : 1, 1);
    a->pi = complex ? std::calloc(bytes ? bytes : 1, 1) : nullptr;
    a->incall = g_incall;
    if (g_incall) {
        ++g_created;
        // Arrays of a call are named new1, new2 and so on in creation order, as trace entries show
        // them.
        a->name = "new" + std::to_string(g_created);
    }
    g_arrays.insert(a);
    return a;
}

void freearray(mxArray* a)
{
    g_arrays.erase(a);
    std::free(a->pr);
    std::free(a->pi);
    delete a;
}

const char* nameof(const mxArray* a)
{
    // A null or unnamed array shows as "?" in the trace.
    return a && !a->name.empty() ? a->name.c_str() : "?";
}

// A query on something that is no live array is the module's fault; record it, do not crash.
bool known(const mxArray* a, const char* op)
{
    if (g_arrays.count(const_cast<mxArray*>(a)))
        return true;
    mxhost_fault((std::string(op) + " of an unknown array").c_str());
    return false;
}

mxArray* createdouble(int64_t m, int64_t n, int complexity, const char* op)
{
    char text[96];
    // The trace records the counts as asked, before any is corrected.
    std::snprintf(text, sizeof text, "mxCreateDoubleMatrix %lld %lld", (long long)m, (long long)n);
    mxhost_tracef(text);
    // A negative count is clamped to 0 and a complex flag is dropped, recorded as one fault, so
    // the call goes on with a real array.
    if (m < 0 || n < 0 || complexity != 0) {
        mxhost_fault((std::string(op) + " with a negative count or complex flag").c_str());
        m = m < 0 ? 0 : m;
        n = n < 0 ? 0 : n;
    }
    size_t dims[2] = {static_cast<size_t>(m), static_cast<size_t>(n)};
    return newarray(mxhost_double, false, dims, 2);
}

}  // namespace

extern "C" {

// ---- harness side ----

HOSTAPI mxArray* mxhost_create(int classid, int complex, int ndims, const size_t* dims)
{
    return newarray(classid, complex != 0, dims, ndims);
}

HOSTAPI mxArray* mxhost_create_sparse(int classid, int complex, size_t m, size_t n,
                                      const size_t* jc, const size_t* ir, const double* pr)
{
    size_t dims[2] = {m, n};
    // jc holds n + 1 column starts; its last entry is the number of stored elements.
    size_t nnz = jc[n];
    mxArray* a = newarray(classid, complex != 0, dims, 2);
    // The blocks newarray sized for a full m x n array are replaced by ones sized for the stored
    // elements.
    std::free(a->pr);
    std::free(a->pi);
    size_t esize = elementsize(classid);
    a->pr = std::calloc(nnz ? nnz : 1, esize);
    a->pi = complex ? std::calloc(nnz ? nnz : 1, esize) : nullptr;
    for (size_t k = 0; k < nnz; ++k) {
        // Any class but double is written a byte at a time, 1 for a nonzero value and 0 otherwise.
        if (classid == mxhost_double)
            static_cast<double*>(a->pr)[k] = pr[k];
        else
            static_cast<unsigned char*>(a->pr)[k] = pr[k] != 0.0;
    }
    a->sparse = true;
    // Both index widths are kept, so mxGetIr_700 and mxGetIr_730 each return storage of their own
    // width.
    a->ir64.assign(ir, ir + nnz);
    a->jc64.assign(jc, jc + n + 1);
    a->ir32.assign(ir, ir + nnz);
    a->jc32.assign(jc, jc + n + 1);
    if (a->ir64.empty()) {          // a non-null address for an empty row-index array
        a->ir64.reserve(1);
        a->ir32.reserve(1);
    }
    return a;
}

HOSTAPI void mxhost_destroy(mxArray* a)
{
    // Null and arrays no longer live are ignored, so a second destroy does nothing.
    if (a && g_arrays.count(a))
        freearray(a);
}

HOSTAPI void mxhost_name(mxArray* a, const char* name) { a->name = name; }
HOSTAPI void* mxhost_data(mxArray* a) { return a->pr; }
HOSTAPI void* mxhost_imag(mxArray* a) { return a->pi; }
HOSTAPI int mxhost_classid(const mxArray* a) { return a->classid; }
HOSTAPI size_t mxhost_ndims(const mxArray* a) { return a->dims.size(); }
HOSTAPI const size_t* mxhost_dims(const mxArray* a) { return a->dims.data(); }
HOSTAPI size_t mxhost_live_arrays(void) { return g_arrays.size(); }

HOSTAPI int mxhost_trace_count(void) { return static_cast<int>(g_trace.size()); }
// at throws std::out_of_range for an index outside the record.
HOSTAPI const char* mxhost_trace_entry(int i) { return g_trace.at(static_cast<size_t>(i)).c_str(); }
HOSTAPI const char* mxhost_faults(void) { return g_faults.c_str(); }

HOSTAPI void mxhost_fault(const char* what)
{
    // Faults build up through the call, joined by "; ".
    if (!g_faults.empty())
        g_faults += "; ";
    g_faults += what;
}

HOSTAPI void mxhost_trace(const char* op, const mxArray* a)
{
    g_trace.push_back(std::string(op) + " " + nameof(a));
}

HOSTAPI void mxhost_tracef(const char* text) { g_trace.push_back(text); }

// libmex hashes every input before and after a call and records a fault when the two hashes
// differ.
HOSTAPI uint64_t mxhost_checksum(const mxArray* a)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t bytes) {
        // Each byte is xored into h, then h is multiplied by a constant; buffers are folded in
        // order.
        for (size_t k = 0; k < bytes; ++k)
            h = (h ^ static_cast<const unsigned char*>(p)[k]) * 1099511628211ull;
    };
    // A sparse array hashes only its stored elements, as many as jc64's last entry; a full one
    // hashes every element.
    size_t count = a->sparse ? a->jc64.back() : numel(a);
    size_t esize = elementsize(a->classid);
    mix(a->pr, count * esize);
    if (a->pi)
        mix(a->pi, count * esize);
    // All four index copies and the dimensions are hashed, so a change to any of them shows.
    mix(a->ir64.data(), a->ir64.size() * 8);
    mix(a->jc64.data(), a->jc64.size() * 8);
    mix(a->ir32.data(), a->ir32.size() * 4);
    mix(a->jc32.data(), a->jc32.size() * 4);
    mix(a->dims.data(), a->dims.size() * sizeof(size_t));
    return h;
}

HOSTAPI void mxhost_set_memory(size_t bytes) { g_memory = bytes; }

HOSTAPI void mxhost_begin_call(void (*outofmemory)(const char*))
{
    g_outofmemory = outofmemory;
    // Only the per-call records are reset; arrays made before the call stay live.
    g_trace.clear();
    g_faults.clear();
    g_blocks.clear();
    g_created = 0;
    g_incall = true;
}

HOSTAPI void mxhost_end_call(int failed, mxArray** slots, int nslots)
{
    g_incall = false;
    std::set<mxArray*> placed;
    for (int k = 0; k < nslots; ++k) {
        if (!slots[k])
            continue;
        // A slot must hold an array made during this call; any other pointer is recorded and
        // cleared.
        if (!g_arrays.count(slots[k]) || !slots[k]->incall) {
            mxhost_fault("an output slot holds no array of this call");
            slots[k] = nullptr;
            continue;
        }
        placed.insert(slots[k]);
    }
    // Collected first, since freearray erases from g_arrays and would disturb a loop over it.
    std::vector<mxArray*> made;
    for (mxArray* a : g_arrays)
        if (a->incall)
            made.push_back(a);
    for (mxArray* a : made) {
        // A failed call frees all its arrays; a call that returned frees only those left out of
        // the slots, with a fault, and hands the rest over as ordinary arrays.
        if (failed || !placed.count(a)) {
            if (!failed)
                mxhost_fault("an array created in the call was not returned");
            freearray(a);
        } else {
            a->incall = false;
        }
    }
    if (failed)
        for (int k = 0; k < nslots; ++k)
            slots[k] = nullptr;
    // Leftover scratch blocks are a fault only after a call that returned; they are freed either
    // way.
    if (!failed && !g_blocks.empty())
        mxhost_fault("a scratch block was not freed");
    for (auto& block : g_blocks)
        std::free(block.first);
    g_blocks.clear();
}

// ---- module side: the operations, under every interface variant's names ----

HOSTAPI size_t mxGetM(const mxArray* a)
{
    mxhost_trace("mxGetM", a);
    // An unknown array reads as 0 rows.
    return known(a, "mxGetM") ? a->dims[0] : 0;
}

HOSTAPI size_t mxGetN(const mxArray* a)
{
    mxhost_trace("mxGetN", a);
    if (!known(a, "mxGetN"))
        return 0;
    size_t n = 1;
    // A 2 x 3 x 4 array gives 12.
    for (size_t d = 1; d < a->dims.size(); ++d)     // every dimension after the first
        n *= a->dims[d];
    return n;
}

static size_t ndims(const mxArray* a)
{
    mxhost_trace("mxGetNumberOfDimensions", a);
    // An unknown array reads as two dimensions.
    return known(a, "mxGetNumberOfDimensions") ? a->dims.size() : 2;
}

HOSTAPI int32_t mxGetNumberOfDimensions_700(const mxArray* a) { return static_cast<int32_t>(ndims(a)); }
HOSTAPI uint64_t mxGetNumberOfDimensions_730(const mxArray* a) { return ndims(a); }

HOSTAPI bool mxIsDouble(const mxArray* a)
{
    mxhost_trace("mxIsDouble", a);
    return known(a, "mxIsDouble") && a->classid == mxhost_double;
}

HOSTAPI bool mxIsComplex(const mxArray* a)
{
    mxhost_trace("mxIsComplex", a);
    return known(a, "mxIsComplex") && a->complex;
}

HOSTAPI bool mxIsSparse(const mxArray* a)
{
    mxhost_trace("mxIsSparse", a);
    return known(a, "mxIsSparse") && a->sparse;
}

HOSTAPI bool mxIsCell(const mxArray* a)
{
    mxhost_trace("mxIsCell", a);
    return known(a, "mxIsCell") && a->classid == mxhost_cell;
}

HOSTAPI double* mxGetPr(const mxArray* a)
{
    mxhost_trace("mxGetPr", a);
    if (!known(a, "mxGetPr"))
        return nullptr;
    // The fault is recorded, but the block is still returned.
    if (a->classid != mxhost_double)
        mxhost_fault("mxGetPr of an array that is not double");
    return static_cast<double*>(a->pr);
}

HOSTAPI double mxGetScalar(const mxArray* a)
{
    mxhost_trace("mxGetScalar", a);
    if (!known(a, "mxGetScalar") || a->classid != mxhost_double)
        return 0.0;
    if (a->sparse)
        return a->jc64.size() > 1 && a->jc64[1] > 0 ? static_cast<double*>(a->pr)[0] : 0.0;
    // An empty full array gives 0.0.
    return numel(a) ? static_cast<double*>(a->pr)[0] : 0.0;
}

static bool sparseof(const mxArray* a, const char* op)
{
    mxhost_trace(op, a);
    if (!known(a, op))
        return false;
    // A full array is recorded as a fault and yields null to the caller.
    if (!a->sparse)
        mxhost_fault((std::string(op) + " of a full array").c_str());
    return a->sparse;
}

HOSTAPI int32_t* mxGetIr_700(const mxArray* a)
{
    return sparseof(a, "mxGetIr") ? const_cast<int32_t*>(a->ir32.data()) : nullptr;
}
HOSTAPI uint64_t* mxGetIr_730(const mxArray* a)
{
    return sparseof(a, "mxGetIr") ? const_cast<uint64_t*>(a->ir64.data()) : nullptr;
}
HOSTAPI int32_t* mxGetJc_700(const mxArray* a)
{
    return sparseof(a, "mxGetJc") ? const_cast<int32_t*>(a->jc32.data()) : nullptr;
}
HOSTAPI uint64_t* mxGetJc_730(const mxArray* a)
{
    return sparseof(a, "mxGetJc") ? const_cast<uint64_t*>(a->jc64.data()) : nullptr;
}

HOSTAPI mxArray* mxCreateDoubleMatrix_700(int32_t m, int32_t n, int complexity)
{
    return createdouble(m, n, complexity, "mxCreateDoubleMatrix_700");
}

HOSTAPI mxArray* mxCreateDoubleMatrix_730(uint64_t m, uint64_t n, int complexity)
{
    // For example, 2^64 - 1 reads as -1, which createdouble records and clamps to 0.
    int64_t sm = static_cast<int64_t>(m), sn = static_cast<int64_t>(n);  // a wrapped negative shows
    return createdouble(sm, sn, complexity, "mxCreateDoubleMatrix_730");
}

// The plain names: the large-array interface on 64-bit platforms, 32-bit sizes elsewhere.
#if UINTPTR_MAX > 0xffffffffu
HOSTAPI mxArray* mxCreateDoubleMatrix(uint64_t m, uint64_t n, int c) { return mxCreateDoubleMatrix_730(m, n, c); }
HOSTAPI uint64_t mxGetNumberOfDimensions(const mxArray* a) { return mxGetNumberOfDimensions_730(a); }
HOSTAPI uint64_t* mxGetIr(const mxArray* a) { return mxGetIr_730(a); }
HOSTAPI uint64_t* mxGetJc(const mxArray* a) { return mxGetJc_730(a); }
#else
HOSTAPI mxArray* mxCreateDoubleMatrix(int32_t m, int32_t n, int c) { return mxCreateDoubleMatrix_700(m, n, c); }
HOSTAPI int32_t mxGetNumberOfDimensions(const mxArray* a) { return mxGetNumberOfDimensions_700(a); }
HOSTAPI int32_t* mxGetIr(const mxArray* a) { return mxGetIr_700(a); }
HOSTAPI int32_t* mxGetJc(const mxArray* a) { return mxGetJc_700(a); }
#endif

HOSTAPI void* mxMalloc(size_t bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "mxMalloc %llu", (unsigned long long)bytes);
    mxhost_tracef(text);
    // Checked before malloc, so a refused request leaves no block behind.
    checkmemory(bytes);
    void* b = std::malloc(bytes ? bytes : 1);
    // Only blocks of a call are tracked, so mxFree of one made outside a call is recorded as not
    // live.
    if (g_incall)
        g_blocks[b] = bytes;
    return b;
}

HOSTAPI void mxFree(void* b)
{
    auto live = g_blocks.find(b);
    if (live == g_blocks.end()) {
        mxhost_tracef("mxFree ?");
        // mxFree of null is traced but not a fault; any other unknown pointer is left unfreed.
        if (b)
            mxhost_fault("mxFree of a block that is not live");
        return;
    }
    char text[64];
    // The trace shows the byte count recorded by mxMalloc.
    std::snprintf(text, sizeof text, "mxFree %llu", (unsigned long long)live->second);
    mxhost_tracef(text);
    g_blocks.erase(live);
    std::free(b);
}

}  // extern "C"
