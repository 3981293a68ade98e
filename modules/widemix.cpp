// widemix: Y = X' * A(ROWS, :), or Y = X' * A(ROWS, COLS) with four inputs.
#include "gateway/hostcounts.hpp"
#include "gateway/inputs.hpp"
#include "gateway/mexhost.hpp"
#include "kernels/widemix.hpp"

static const char name[] = "WIDEMIX";
static const char msg_nargin[] = "Invalid number of input arguments.";
static const char msg_nargout[] = "Too many output arguments.";
static const char msg_a[] = "WIDEMIX requires that A be a double matrix.";
static const char msg_rows[] = "WIDEMIX requires that ROWS be an index vector of type double.";
static const char msg_x[] = "WIDEMIX requires that X be a double vector.";
static const char msg_length[] = "The length of X does not match the number of rows in ROWS.";
static const char msg_cols[] = "WIDEMIX requires that COLS be an index vector of type double.";
static const char msg_sparse[] = "WIDEMIX requires full (not sparse) inputs.";
static const char msg_badrow[] = "Row index in ROWS is out of range.";
static const char msg_badcol[] = "Column index in COLS is out of range.";

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // Unlike tallmix, X comes first here, and COLS, the optional input, comes last.
    enum { IN_X = 0, IN_A, IN_ROWS, IN_COLS };
    enum { OUT_Y = 0 };

    // Check the arguments.
    if (nrhs != 3 && nrhs != 4)
        mexErrMsgTxt(msg_nargin);
    if (nlhs > 1)
        mexErrMsgTxt(msg_nargout);
    const mxArray* a = prhs[IN_A];
    size_t m, n;
    if (!isdoublematrix(a, &m, &n))
        mexErrMsgTxt(msg_a);
    const mxArray* rows = prhs[IN_ROWS];
    const mxArray* x = prhs[IN_X];
    // COLS's counts start at zero so that l and hl are formed even without COLS. l is used for the
    // result and the table only with four inputs.
    size_t rm, rn, xm, xn, cm = 0, cn = 0;
    if (!isdoublevector(rows, &rm, &rn))
        mexErrMsgTxt(msg_rows);
    if (!isdoublevector(x, &xm, &xn))
        mexErrMsgTxt(msg_x);
    // X holds one coefficient per entry of ROWS, each weighting that row of A.
    if (!coefficientsmatch(rm, rn, xm, xn))
        mexErrMsgTxt(msg_length);
    size_t r = vectorlength(rm, rn);
    bool withcols = nrhs == 4;
    const mxArray* cols = withcols ? prhs[IN_COLS] : nullptr;
    const double* colsdata = nullptr;
    if (withcols) {
        if (!isdoublevector(cols, &cm, &cn))
            mexErrMsgTxt(msg_cols);
    }
    requirefull(x, msg_sparse);
    requirefull(a, msg_sparse);
    requirefull(rows, msg_sparse);
    if (withcols) {
        requirefull(cols, msg_sparse);
        colsdata = mxGetPr(cols);
    }
    size_t l = vectorlength(cm, cn);

    // The counts in the host's size type; then the result.
    const hostsize hm = hostcount(m, name, "A"), hn = hostcount(n, name, "A");
    const hostsize hr = hostcount(r, name, "ROWS"), hl = hostcount(l, name, "COLS");
    // The result is a row with one entry per listed column, else one per column of A. widemix_rows
    // requires it to hold zeros on entry, and no result_unset is passed.
    plhs[OUT_Y] = createresult(1, withcols ? l : n, name);
    const double* adata = mxGetPr(a);
    const double* rowsdata = mxGetPr(rows);
    const double* xdata = mxGetPr(x);
    double* y = mxGetPr(plhs[OUT_Y]);

    // Do the job: every index converted and checked, rows first, before any arithmetic.
    hostsize* rowtable = static_cast<hostsize*>(mxMalloc(r * sizeof(hostsize)));
    // Every row is checked against m before any column or any arithmetic, so when both ROWS and
    // COLS hold bad indices the row message wins. A failed check ends the call at the message, and
    // rowtable is left for the host to release.
    if (!mixtable<hostsize>(rowsdata, hr, hm, rowtable))
        mexErrMsgTxt(msg_badrow);
    if (withcols) {
        hostsize* coltable = static_cast<hostsize*>(mxMalloc(l * sizeof(hostsize)));
        // Columns are checked against n here, which is why widemix_rowscols needs no n.
        if (!mixtable<hostsize>(colsdata, hl, hn, coltable))
            mexErrMsgTxt(msg_badcol);
        widemix_rowscols<hostsize>(adata, hm, rowtable, hr, coltable, hl, xdata, y);
        mxFree(coltable);
    } else {
        // widemix_rows may reorder rowtable while it runs, to read A in storage order, and puts it
        // back before returning.
        widemix_rows<hostsize>(adata, hm, hn, rowtable, hr, xdata, y);
    }
    mxFree(rowtable);
}
