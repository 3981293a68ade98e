// broadplus: Y(r, c) = X(r, c) + V(c).
#include "gateway/hostcounts.hpp"
#include "gateway/inputs.hpp"
#include "gateway/mexhost.hpp"
#include "kernels/broadplus.hpp"

static const char name[] = "BROADPLUS";
static const char msg_nargin[] = "Two input arguments required.";
static const char msg_nargout[] = "Too many output arguments.";
static const char msg_x[] = "BROADPLUS requires that X be a double matrix.";
static const char msg_v[] = "BROADPLUS requires that V be a double vector.";
static const char msg_agree[] = "Error in BROADPLUS: dimensions of V and X must agree.";
static const char msg_sparse[] = "BROADPLUS requires full (not sparse) inputs.";

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // X is the first input and V the second; Y is the only output.
    enum { IN_X = 0, IN_V };
    enum { OUT_Y = 0 };

    // Check the arguments.
    if (nrhs != 2)
        mexErrMsgTxt(msg_nargin);
    if (nlhs > 1)
        mexErrMsgTxt(msg_nargout);
    const mxArray* x = prhs[IN_X];
    const mxArray* v = prhs[IN_V];
    size_t m, n;
    if (!isdoublematrix(x, &m, &n))
        mexErrMsgTxt(msg_x);
    size_t mv = mxGetM(v);
    size_t nv = mxGetN(v);
    // V may be a row or a column; a 1x1 V passes this test as both.
    if (!mxIsDouble(v) || mxIsComplex(v) || (mv != 1 && nv != 1))
        mexErrMsgTxt(msg_v);
    // V's length must equal X's column count n, one value per column. A 3x4 X takes a 1x4 or 4x1
    // V, and a scalar V only when X has one column, since both clauses then apply.
    if ((mv == 1 && nv != n) || (nv == 1 && mv != n))
        mexErrMsgTxt(msg_agree);
    // Sparsity is checked after the shape tests, so a sparse input of the wrong shape gets the
    // shape message.
    requirefull(x, msg_sparse);
    requirefull(v, msg_sparse);

    // The counts in the host's size type; then the result, whose every element the kernel writes.
    const hostsize hm = hostcount(m, name, "X"), hn = hostcount(n, name, "X");
    plhs[OUT_Y] = createresult(m, n, name, result_unset);
    const double* xdata = mxGetPr(x);
    const double* vdata = mxGetPr(v);
    double* y = mxGetPr(plhs[OUT_Y]);

    // Do the job.
    broadplus<hostsize>(xdata, hm, hn, vdata, y);
}
