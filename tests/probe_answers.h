// The answers of a toolkit's probe (tests/probes) to lines of "SIZE NAME", one line each.
#pragma once
#include <string>
#include <vector>

// Runs program FOLDER THEME MODE with the lines on its standard input: MODE a scale, or "has".
// One answer per line; empty answers where the probe said nothing.
std::vector<std::string> AskProbe(const std::string& program, const std::string& folder, const std::string& theme,
                                  const std::string& mode, const std::vector<std::string>& lines);
