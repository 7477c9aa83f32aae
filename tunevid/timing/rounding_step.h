// The granularity of one kind of timing value, and the rounding rule.
#pragma once

#include <cstdint>
#include <optional>

// The granularity of one kind of timing value on the target hardware.
struct RoundingStep {
    std::uint32_t step;

    RoundingStep() = default;
    explicit RoundingStep(std::uint32_t value) : step(value) {}

    // The multiple of step nearest to x; ties and near-ties (distance ratio
    // below 1.000001) go to the lower multiple. Empty when x is negative, not
    // finite, or the multiple would not fit 32 bits: no mode is built from it.
    std::optional<std::uint32_t> nearest_multiple(double x) const;
};
