// The inputs of the filtering modules, and their messages.
#include <cstdint>
#include <cstdio>
#include "filterinputs.hpp"
#include "hostcounts.hpp"

// Room for every message in this file; snprintf cuts a longer one to 159 characters plus its
// terminator.
enum { messagesize = 160 };

// Forms the message and ends the call (the host's error call does not return).
static void fail(const char* form, const char* name, const char* argument = "")
{
    char message[messagesize];
    // Each form has one or two %s; a form with one ignores argument, which defaults to the empty
    // string.
    std::snprintf(message, sizeof message, form, name, argument);
    mexErrMsgTxt(message);
}

void checkfilterinputs(int nrhs, const mxArray* prhs[], const char* name)
{
    // Checked first, since prhs[0] to prhs[2] are read only after it.
    if (nrhs < 3)
        fail("%s requires three inputs: X, H and L.", name);
    const char* arguments[2] = {"X", "H"};
    for (int k = 0; k < 2; ++k)
        if (!mxIsDouble(prhs[k]) || mxIsSparse(prhs[k]))
            fail("%s requires that %s be a full double matrix.", name, arguments[k]);
    const mxArray* l = prhs[2];
    // mxGetN counts every dimension after the first, so a 2 x 2 or a 1 x 4 array passes and a 1 x
    // 3 fails.
    if (!mxIsDouble(l) || mxIsSparse(l) || mxGetM(l) * mxGetN(l) < 4)
        fail("%s requires that L be a full double array of at least four elements.", name);
}

void readfilterinputs(int nrhs, const mxArray* prhs[], const char* name, filterblocks* in)
{
    enum { IN_X = 0, IN_H, IN_L };
    // Every read below relies on this check having ended any call whose inputs are not full
    // doubles.
    checkfilterinputs(nrhs, prhs, name);
    in->m = mxGetM(prhs[IN_X]);
    in->n = mxGetN(prhs[IN_X]);
    in->p = mxGetM(prhs[IN_H]);
    in->q = mxGetN(prhs[IN_H]);
    // Each count is checked on its own, X's before H's and rows before columns, so the message
    // names the first input found too large.
    hostcount(in->m, name, "X");
    hostcount(in->n, name, "X");
    hostcount(in->p, name, "H");
    hostcount(in->q, name, "H");
    in->h = mxGetPr(prhs[IN_H]);
    in->x = mxGetPr(prhs[IN_X]);
    in->lambda = mxGetPr(prhs[IN_L]);
}

// Ends the call unless an m x n array has fewer than 2^31 elements, the most that a
// 32-bit count can address. Neither count is 0 here, so each is below 2^31 too.
static void checkcount32(size_t m, size_t n, const char* name, const char* argument)
{
    // Dividing keeps m * n from overflowing. For n = 46341, INT32_MAX / n is 46340, so m = 46341
    // fails: its product, 2147488281, is past 2^31 - 1.
    if (m > static_cast<size_t>(INT32_MAX) / n)
        fail("%s requires that %s have fewer than 2^31 elements.", name, argument);
}

filtercounts32 counts32(const filterblocks& in, const char* name)
{
    checkcount32(in.m, in.n, name, "X");
    checkcount32(in.p, in.q, name, "H");
    filtercounts32 c;
    // These narrowings keep each value, since both checks above passed.
    c.m = static_cast<int32_t>(in.m);
    c.n = static_cast<int32_t>(in.n);
    c.p = static_cast<int32_t>(in.p);
    c.q = static_cast<int32_t>(in.q);
    return c;
}

void checklatstatus(latstatus status, const char* name)
{
    const char* form = nullptr;
    switch (status) {
    case lat_ok:
        return;
    case lat_badstep:
        form = "%s requires that the steps in L be finite and within the 32-bit integer range.";
        break;
    case lat_badcentre:
        form = "%s cannot centre the filter: a centring term from L and the filter size is not finite "
               "or leaves the 32-bit integer range.";
        break;
    case lat_smallstep:
        form = "%s requires that the steps L(1,1) and L(2,2) be at least 1.";
        break;
    case lat_toolarge:
        form = "%s cannot size its result: a dimension would be 2^63 or more.";
        break;
    }
    // The form of each failing case has one %s, filled with the module's name.
    fail(form, name);
}
