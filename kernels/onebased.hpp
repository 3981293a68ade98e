// 1-based indices held as doubles, after their bias has been added.
#ifndef MIXFILT_KERNELS_ONEBASED_HPP
#define MIXFILT_KERNELS_ONEBASED_HPP

#include <limits>

// Accepts y when 1 <= y < bound + 1, exactly, for every bound the Index type holds,
// and gives trunc(y) - 1. bound + 1 is not formed in double precision, where from 2^53
// on it rounds (to the bound itself, or past it): y is first held below a power of two
// that no bound reaches, which is exact in double and leaves trunc(y) within the type,
// and the integer part is then compared with the bound in the Index type. NaN and
// infinities fail the first test and are never converted.
template <typename Index>
[[nodiscard]] inline bool onebased(double y, Index bound, Index* out)
{
    constexpr int bits = std::numeric_limits<Index>::digits;       // 31, 63 or 64
    constexpr double past = 2.0 * static_cast<double>(Index(1) << (bits - 1));
    if (!(y >= 1.0 && y < past))
        return false;
    Index k = static_cast<Index>(y);    // 1 <= k < 2^bits
    if (k > bound)
        return false;
    *out = k - 1;
    return true;
}

#endif
