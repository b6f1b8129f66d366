// The coverage report from the command line: glimmerbox --coverage FOLDER...
#pragma once
#include "audit/core/coverage_table.h"
#include "scan/core/walker.h"

#include <cstdio>
#include <string>
#include <vector>

// The coverage of every theme at or below folder, from one walk of it: the folders the walk
// lists are taken from it, and a listed folder it does not hold (a link to a folder, one
// outside folder) is listed apart. False, with errno set, when folder cannot be opened.
bool CoverThemeFolder(const std::string& folder, std::vector<ThemeCoverage>& themes);
// The command: for each folder, each theme's coverage as text or, with format "json", one
// JSON object per line for each context of each theme. Returns 0, or 2 for a wrong format,
// no folder, a folder that cannot be read or output that cannot be written (the reason one
// line on err).
int RunThemeCoverage(const std::vector<std::string>& folders, const std::string& format, FILE* out, FILE* err);
