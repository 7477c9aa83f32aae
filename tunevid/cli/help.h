// The help text: the usage text, then every option added to it since.
#pragma once

#include <ostream>

void write_help(std::ostream& out);
