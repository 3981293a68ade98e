// tallmix: Y = A(:, COLS) * X, or Y = A(ROWS, COLS) * X with four inputs.
#include "gateway/hostcounts.hpp"
#include "gateway/inputs.hpp"
#include "gateway/mexhost.hpp"
#include "kernels/tallmix.hpp"

static const char name[] = "TALLMIX";
static const char msg_nargin[] = "Invalid number of arguments.";
static const char msg_nargout[] = "Too many output arguments.";
static const char msg_a[] = "TALLMIX requires that A be a double matrix.";
static const char msg_rows[] = "TALLMIX requires that ROWS be an index vector of type double.";
static const char msg_cols[] = "TALLMIX requires that COLS be an index vector of type double.";
static const char msg_x[] = "TALLMIX requires that X be a double vector.";
static const char msg_length[] = "The length of X does not match the number of columns in COLS.";
static const char msg_sparse[] = "TALLMIX requires full (not sparse) inputs.";
static const char msg_badrow[] = "Row index in ROWS is out of range.";
static const char msg_badcol[] = "Column index in COLS is out of range.";

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // Only A has a fixed slot; ROWS, COLS and X shift with the argument count below.
    enum { IN_A = 0 };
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

    // Four inputs mean A, ROWS, COLS, X, and three mean A, COLS, X. So COLS and X move one slot
    // later when ROWS is given.
    bool withrows = nrhs == 4;
    const mxArray* rows = withrows ? prhs[1] : nullptr;
    const mxArray* cols = prhs[withrows ? 2 : 1];
    const mxArray* x = prhs[withrows ? 3 : 2];
    // ROWS's counts start at zero so that r and hr are formed even without ROWS. r is used for the
    // result and the table only with four inputs.
    size_t rm = 0, rn = 0, cm, cn, xm, xn;
    const double* rowsdata = nullptr;
    if (withrows) {
        if (!isdoublevector(rows, &rm, &rn))
            mexErrMsgTxt(msg_rows);
        rowsdata = mxGetPr(rows);
    }
    if (!isdoublevector(cols, &cm, &cn))
        mexErrMsgTxt(msg_cols);
    if (!isdoublevector(x, &xm, &xn))
        mexErrMsgTxt(msg_x);
    // X holds one coefficient per entry of COLS, so their lengths must agree.
    if (!coefficientsmatch(cm, cn, xm, xn))
        mexErrMsgTxt(msg_length);
    size_t l = vectorlength(cm, cn);
    size_t r = vectorlength(rm, rn);
    requirefull(a, msg_sparse);
    if (withrows)
        requirefull(rows, msg_sparse);
    requirefull(cols, msg_sparse);
    requirefull(x, msg_sparse);

    // The counts in the host's size type; then the result.
    const hostsize hm = hostcount(m, name, "A"), hn = hostcount(n, name, "A");
    const hostsize hr = hostcount(r, name, "ROWS"), hl = hostcount(l, name, "COLS");
    // With ROWS the result has one entry per listed row, else one per row of A, and it is always a
    // column.
    plhs[OUT_Y] = createresult(withrows ? r : m, 1, name);
    const double* colsdata = mxGetPr(cols);
    const double* xdata = mxGetPr(x);
    const double* adata = mxGetPr(a);
    double* y = mxGetPr(plhs[OUT_Y]);

    // Do the job.
    mixstatus status;
    if (withrows) {
        // The kernel fills this table with the r converted rows; a bad row or column comes back as
        // a status.
        hostsize* rowtable = static_cast<hostsize*>(mxMalloc(r * sizeof(hostsize)));
        status = tallmix_rowscols<hostsize>(adata, hm, hn, rowsdata, hr, rowtable, colsdata, hl, xdata, y);
        // On a bad status the message below ends the call, and the host releases the mxMalloc
        // block.
        if (status == mix_ok)
            mxFree(rowtable);
    } else {
        // All m rows are used, so no row table is needed.
        status = tallmix_cols<hostsize>(adata, hm, hn, colsdata, hl, xdata, y);
    }
    if (status == mix_badrow)
        mexErrMsgTxt(msg_badrow);
    if (status == mix_badcol)
        mexErrMsgTxt(msg_badcol);
}
