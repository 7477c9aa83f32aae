// A solved mode on its way to the writer: through the scan policy of its
// kind, each line it decides moved and sized by the monitor's geometry,
// named and written, except a line the geometry leaves no mode of and, on a
// monitor with hard bounds, a line outside them.
#pragma once

#include <string>
#include <vector>

#include "cli/monitor.h"
#include "output/mode_writer.h"
#include "timing/solved_mode.h"

struct WrittenLines {
    int inside = 0;                 // lines within the bounds, written or repeated names
    int refused = 0;                // lines the geometry leaves no mode of, each named as a failure
    std::vector<ScanLine> outside;  // left out
};

// KIND_VBE: up to three lines; a VGA kind: one line, none for an interlaced
// mode. The policy keeps to monitor.limits (and its hard bounds, if any).
// h_step is the solve's horizontal rounding step: /hsize rounds to it. A VGA
// register mode runs at one of the card's fixed clocks and is not sized.
WrittenLines write_solved(ModeWriter& writer, const Monitor& monitor, WriterKind kind, const SolvedMode& mode,
                          RoundingStep h_step, const std::string& suffix = {});

// "Not shown: NAME: ..." for every line left out, as notes.
void note_outside(ModeWriter& writer, const Monitor& monitor, WriterKind kind, const WrittenLines& written,
                  const std::string& suffix = {});

// "line rate 29.28 kHz, frame rate 60 Hz; the monitor takes 15.5-16 kHz,
// 43-112 Hz": why a line is outside the bounds.
std::string outside_reason(const ScanLine& line, const ScanBounds& bounds);
