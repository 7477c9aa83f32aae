// A solved mode on its way to the writer: through the scan policy of its
// kind, each line it decides named and written.
#pragma once

#include "cli/monitor.h"
#include "output/mode_writer.h"
#include "timing/solved_mode.h"

// KIND_VBE: up to three lines; a VGA kind: one line, none for an interlaced
// mode.
void write_solved(ModeWriter& writer, const Monitor& monitor, WriterKind kind, const SolvedMode& mode);
