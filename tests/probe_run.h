// A program of tests/probes asked which files a toolkit returns: lines "SIZE NAME" in, one
// line out for each, the file's path or an empty line.
#pragma once
#include <string>
#include <vector>

// Runs program on searchPath (its folders joined by ':'), theme and scale with requests as
// its input; false when it cannot be run or ends with a status other than 0.
bool RunLookupProbe(const char* program, const std::string& searchPath, const std::string& theme, long long scale,
                    const std::string& requests, std::vector<std::string>& answers);
