// The usage text printed when tunevid is run without arguments.
#pragma once

#include <ostream>

void write_usage(std::ostream& out);
