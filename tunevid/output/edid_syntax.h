// The EDID syntaxes: the lines collected, then written as one EDID, in the
// Linux kernel's form or the standard's.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "output/edid_block.h"
#include "output/line_syntax.h"
#include "output/mode_line.h"

std::optional<std::string> refuse_for_kernel_edid(const ModeLine& line);
std::optional<std::string> refuse_for_standard_edid(const ModeLine& line);

SyntaxEnd write_kernel_edid(std::ostream& out, const std::vector<ModeLine>& lines, std::size_t refused,
                            const EdidMonitor& monitor);
SyntaxEnd write_standard_edid(std::ostream& out, const std::vector<ModeLine>& lines, std::size_t refused,
                              const EdidMonitor& monitor);
