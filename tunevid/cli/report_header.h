// The block that restates the monitor description before the catalogues.
#pragma once

#include <ostream>

#include "cli/monitor.h"
#include "output/line_syntax.h"

void write_report_header(std::ostream& out, const Monitor& monitor, ReportHeader form);
