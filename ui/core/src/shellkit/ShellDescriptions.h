#pragma once

// Rectangle texts for log lines.

#include <string>

std::string prettyRectString(double x, double y, double width, double height);
std::string prettyRectStringCompact(double x, double y, double width, double height);
