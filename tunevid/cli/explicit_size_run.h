#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

// The VBE modes of the sizes args[first_size..], in order. Returns the error
// line of the first bad size; the sizes before it have been printed.
std::optional<std::string> explicit_size_run(ModeWriter& writer, const ModeRequest& request,
                                             const std::string& prefix, const std::vector<std::string>& args,
                                             std::size_t first_size);
