// The EDID syntax: the lines collected, then written as one EDID.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "output/edid_block.h"
#include "output/mode_line.h"

std::optional<std::string> write_edid(std::ostream& out, const std::vector<ModeLine>& lines,
                                      const EdidMonitor& monitor);
