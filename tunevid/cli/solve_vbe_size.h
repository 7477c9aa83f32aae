// The VBE mode of one size.
#pragma once

#include <cstdint>
#include <string>

#include "cli/monitor.h"
#include "cli/write_solved.h"
#include "output/mode_writer.h"

// Solved only when exactly one clock is fixed; the caller's request is never
// changed (the VBE steps go on a copy).
WrittenLines solve_vbe_size(ModeWriter& writer, const Monitor& monitor, std::uint32_t width, std::uint32_t height,
                            const std::string& suffix = {});
