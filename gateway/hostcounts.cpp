// Counts into the host's size type, and results that the host can describe.
#include "hostcounts.hpp"

#include <cstdio>

#if defined(MIXFILT_API_COMPAT) || defined(MIXFILT_API_PLAIN32)
// Printed in hostcount's message, matching the hostdimmax of the same build.
static const char dimtext[] = "2^31 - 1";
#else
static const char dimtext[] = "2^63 - 1";
#endif

bool hostcanhold(uint64_t m, uint64_t n)
{
    if (m > hostdimmax || n > hostdimmax)
        return false;
    // Dividing avoids forming m * n, and with n = 0 the array has no elements. With 64-bit
    // pointers hostnumelmax is 2^60 - 1, so 2^30 x 2^30 is refused: 2^30 exceeds (2^60 - 1) / 2^30
    // = 2^30 - 1.
    return n == 0 || m <= hostnumelmax / n;
}

hostsize hostcount(uint64_t v, const char* name, const char* argument)
{
    if (v > hostdimmax) {
        char message[160];
        // %.15s caps name and argument at 15 characters each, so the text fits message.
        std::snprintf(message, sizeof message, "%.15s requires that %.15s have at most %s rows and columns.",
                      name, argument, dimtext);
        mexErrMsgTxt(message);
    }
    return static_cast<hostsize>(v);
}

mxArray* createresult(uint64_t m, uint64_t n, const char* name, resultstart start)
{
    if (!hostcanhold(m, n)) {
        // Counts beyond 2^53 print rounded; the message only has to show the order of size.
        char message[200];
        std::snprintf(message, sizeof message,
                      "%.15s cannot create its %.0f x %.0f result: the host cannot hold an array of that size.",
                      name, static_cast<double>(m), static_cast<double>(n));
        mexErrMsgTxt(message);
    }
#if defined(MIXFILT_API_OCTAVE)
    // Only builds on the host's own mex.h skip the zeroing, and only when the kernel writes every
    // element.
    if (start == result_unset)
        return mxCreateUninitNumericMatrix(static_cast<hostsize>(m), static_cast<hostsize>(n), mxDOUBLE_CLASS, mxREAL);
#else
    (void)start;
#endif
    return mxCreateDoubleMatrix(static_cast<hostsize>(m), static_cast<hostsize>(n), mxREAL);
}
