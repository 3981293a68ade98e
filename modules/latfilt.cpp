// latfilt: Y = X filtered periodically with H upsampled by the sampling matrix L.
#include "gateway/filterinputs.hpp"
#include "gateway/hostcounts.hpp"
#include "gateway/mexhost.hpp"
#include "kernels/latfilt.hpp"

static const char name[] = "LATFILT";

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    enum { OUT_Y = 0 };
    (void)nlhs;

    // Check and read the inputs; form the steps and the centring terms.
    filterblocks in;
    readfilterinputs(nrhs, prhs, name, &in);
    const bool work = filterhaswork(in);
    const filtercounts32 c = work ? counts32(in, name) : filtercounts32{};
    latfilt_plan plan;
    checklatstatus(latfilt_setup(in.lambda, static_cast<int64_t>(in.p), static_cast<int64_t>(in.q), &plan), name);

    // Create the result, X's size: the kernel writes every element, else it stays +0.0.
    plhs[OUT_Y] = createresult(in.m, in.n, name, work ? result_unset : result_zeros);
    double* y = mxGetPr(plhs[OUT_Y]);

    // Do the job, unless the image or the filter is empty.
    if (work)
        latfilt(in.x, c.m, c.n, in.h, c.p, c.q, &plan, y);
}
