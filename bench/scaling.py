"""The NumPy half of bench/scaling.sh: the gathers and broadplus as a NumPy user writes them,
over the sizes of bench/scaling_octave.m, every call cold (after a read of an array many times
the last-level cache). Appends "size  rate" to DIR/<curve>.numpy.dat, the rate in the units
of the Octave half.

Run with Debian's interpreter: /usr/bin/python3 bench/scaling.py DIR QUICK (QUICK: 0 or 1)
"""
import os
import statistics
import sys
import time

import numpy as np

EVICTING = np.ones(32 * 2**20)          # 256 MiB: eight times the last-level cache


def cold_median(f, calls):
    """The median time of cold calls: at least CALLS, more while they add up to under 0.2 s."""
    times = []
    while len(times) < calls or (sum(times) < 0.2 and len(times) < 50):
        EVICTING.sum()
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return statistics.median(times)


def point(dir, curve, x, work, calls, f):
    t = cold_median(f, calls)
    with open(os.path.join(dir, curve + ".numpy.dat"), "a") as out:
        out.write("%.10g\t%.6g\n" % (x, work / t))
    print("%-26s %12.6g %12.4g ms (NumPy)" % (curve, x, 1e3 * t), flush=True)


def main(dir, quick):
    rng = np.random.default_rng(1)
    if quick:
        sides, fractions, elements = [1000, 4000, 8000], [16, 2], [1e4, 1e6, 1e8]
    else:
        sides, fractions, elements = [1000, 2000, 4000, 8000, 16000], [16, 4, 2], [1e4, 1e5, 1e6, 1e7, 1e8]
    calls = 3 if quick else 5
    for n in sides:
        A = np.asfortranarray(rng.standard_normal((n, n)))
        for f in fractions:
            k = round(n / f)
            cols = rng.permutation(n)[:k]
            rows = rng.permutation(n)[:k]
            x = rng.standard_normal(k)
            point(dir, "tallmix_%d" % f, n, 8e-9 * n * k, calls, lambda: np.dot(A[:, cols], x))
            point(dir, "widemix_%d" % f, n, 8e-9 * n * k, calls, lambda: np.dot(x, A[rows, :]))
        del A
    for e in elements:
        n = round(e ** 0.5)
        X = np.asfortranarray(rng.standard_normal((n, n)))
        v = rng.standard_normal(n)
        Y = np.empty_like(X, order="F")
        point(dir, "broadplus", n * n, 16e-9 * n * n, calls, lambda: np.add(X, v, out=Y))
        del X, Y


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] == "1")
