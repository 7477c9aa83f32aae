// The geometry options as the command line gave them: in the comment of
// every line they made, and in the refusal of a line they leave no mode of.
#pragma once

#include <string>

#include "cli/monitor.h"
#include "timing/geometry.h"

// " /shift 16,-2 /hsize 1.03": the options given, in that order, their
// values as written; without /hsize where the line was not sized (sized
// false), empty for none.
std::string geometry_comment(const Monitor& monitor, bool sized);

// "/shift 40,0 leaves a front porch of -8 pixels": what the geometry left
// of the line, for a result without one.
std::string geometry_refusal(const Monitor& monitor, const GeometryResult& result, bool sized);
