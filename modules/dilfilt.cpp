// dilfilt: the valid region of X convolved with H dilated by the step on L's diagonal.
#include "gateway/filterinputs.hpp"
#include "gateway/hostcounts.hpp"
#include "gateway/mexhost.hpp"
#include "kernels/dilfilt.hpp"

static const char name[] = "DILFILT";

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    enum { OUT_Y = 0 };
    (void)nlhs;

    // Check and read the inputs; form the steps and the output size.
    filterblocks in;
    readfilterinputs(nrhs, prhs, name, &in);
    const int64_t m = static_cast<int64_t>(in.m), n = static_cast<int64_t>(in.n);
    const int64_t p = static_cast<int64_t>(in.p), q = static_cast<int64_t>(in.q);
    dilfilt_plan plan;
    checklatstatus(dilfilt_setup(in.lambda, m, n, p, q, &plan), name);

    // Create the result: never below 0 rows or columns, and one that the host can hold. The
    // kernel writes every element (+0.0 throughout for an empty filter).
    plhs[OUT_Y] = createresult(static_cast<uint64_t>(plan.my), static_cast<uint64_t>(plan.ny), name, result_unset);
    double* y = mxGetPr(plhs[OUT_Y]);

    // Do the job.
    dilfilt(in.x, m, n, in.h, p, q, &plan, y);
}
