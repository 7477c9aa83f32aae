#pragma once

#include <string>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

// The block that restates the monitor description before the catalogues:
// "# " lines, or a comment block in the internal syntax.
void write_report_header(ModeWriter& writer, const ModeRequest& request, const std::string& prefix);
