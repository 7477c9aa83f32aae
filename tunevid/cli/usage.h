#pragma once

#include <ostream>

void write_usage(std::ostream& out);
