// The limits of the host's size type in this build, and the one way the modules turn a
// count into it: input counts before they are narrowed, result sizes before the host sees
// them. Every failure ends the call with a message naming the module.
#ifndef MIXFILT_GATEWAY_HOSTCOUNTS_HPP
#define MIXFILT_GATEWAY_HOSTCOUNTS_HPP

#include <cstddef>
#include <cstdint>
#include "mexhost.hpp"

// The most rows or columns that the host's size type describes: 2^31 - 1 in the builds
// with 32-bit sizes, else the largest signed 64-bit count (the host's own limit).
#if defined(MIXFILT_API_COMPAT) || defined(MIXFILT_API_PLAIN32)
const uint64_t hostdimmax = INT32_MAX;
#else
const uint64_t hostdimmax = INT64_MAX;
#endif

// The most elements of a double array whose byte count a signed address difference holds,
// so that every offset into it can be formed without overflow.
const uint64_t hostnumelmax = PTRDIFF_MAX / sizeof(double);

// Whether the host can describe an m x n double array (each count at most hostdimmax, at
// most hostnumelmax elements); the product is never formed when it could overflow.
bool hostcanhold(uint64_t m, uint64_t n);

// An input's rows or columns v in the host's size type; ends the call when v is more than
// hostdimmax. name is the module's name as its messages give it, argument the input's.
hostsize hostcount(uint64_t v, const char* name, const char* argument);

// What a new result holds when the module's kernel starts on it.
enum resultstart {
    result_zeros,       // +0.0 throughout: the kernel adds into it, or leaves it as it is
    result_unset,       // anything: the kernel writes every element before the call returns
};

// Creates the m x n real double result; ends the call, before the host is asked, when it
// cannot describe that array. Every build creates it +0.0 throughout, by the interface
// variant's creation, except a result_unset one in the builds on the host's own mex.h:
// there the host's creation without a value saves a pass over the result's memory. From
// Octave, cold, a 3 x 3 or 5 x 5 filter on 512 x 512 took 0.04 to 0.07 ms less of 0.55 to
// 0.66, broadplus on 1000 x 1000 1.17 ms in place of 1.45.
mxArray* createresult(uint64_t m, uint64_t n, const char* name, resultstart start = result_zeros);

#endif
