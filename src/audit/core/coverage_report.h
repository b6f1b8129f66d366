// The coverage of themes as text for people and as JSON lines for scripts.
#pragma once
#include "audit/core/coverage_table.h"

#include <cstdio>
#include <vector>

// For each theme its folder, then each context: a row of its size columns, a row of the
// names each holds, then one line for each name it lacks at some fixed sizes, with the
// file and size each toolkit shows there instead. False when out cannot be written.
bool WriteCoverageText(const std::vector<ThemeCoverage>& themes, FILE* out);
// One JSON object per line for each context of each theme: theme, context, columns (label,
// folders, names) and partial (name, then each missing column with what the toolkits show).
// Paths and names are escaped as the text lines of --check escape them.
bool WriteCoverageJson(const std::vector<ThemeCoverage>& themes, FILE* out);
