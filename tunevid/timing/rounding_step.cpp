// The nearest multiple, ties and near-ties to the lower one.
#include "timing/rounding_step.h"

#include <cmath>

std::optional<std::uint32_t> RoundingStep::nearest_multiple(double x) const
{
    constexpr double limit = 4294967296.0;  // 2^32
    // The negated comparisons also refuse NaN, for which every comparison is false.
    if (!(x >= 0.0) || !(x < limit))
        return std::nullopt;
    const std::uint64_t f = static_cast<std::uint64_t>(std::floor(x));
    const std::uint64_t lo = f - f % step;
    const std::uint64_t hi = lo + step;
    // hi lies above x, so the divisor is not zero. With step 8, 1020 is 4 from both 1016 and 1024;
    // the ratio is 1 and 1016 wins.
    const double r = std::fabs(x - static_cast<double>(lo)) / std::fabs(x - static_cast<double>(hi));
    const std::uint64_t result = r < 1.000001 ? lo : hi;
    // hi can reach 2^32 although x is below it.
    if (result >= static_cast<std::uint64_t>(limit))
        return std::nullopt;
    return static_cast<std::uint32_t>(result);
}
