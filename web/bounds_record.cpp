/*
 * Copies a ScanBounds into a new JavaScript object, with a shared helper building the line windows
 * as two-element arrays.
 */
#include "bounds_record.h"

namespace {

emscripten::val window(std::uint32_t min, std::uint32_t max)
{
    auto pair = emscripten::val::array();
    pair.call<void>("push", min);
    pair.call<void>("push", max);
    return pair;
}

}  // namespace

emscripten::val bounds_record(const ScanBounds& bounds)
{
    auto record = emscripten::val::object();
    record.set("hMin", bounds.h_min);
    record.set("hMax", bounds.h_max);
    record.set("vMin", bounds.v_min);
    record.set("vMax", bounds.v_max);
    record.set("progressive", window(bounds.progressive_min, bounds.progressive_max));
    // The upper end alone decides, as in lines_within: a maximum of 0 takes no interlaced mode,
    // whatever the minimum.
    record.set("interlaced", bounds.interlaced_max == 0 ? emscripten::val::null()
                                                        : window(bounds.interlaced_min, bounds.interlaced_max));
    return record;
}
