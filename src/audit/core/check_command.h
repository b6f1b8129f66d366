// The theme audit from the command line: glimmerbox --check FOLDER...
#pragma once

// The audit's status for wrong arguments.
constexpr int ThemeCheckUsageStatus = 2;

// Whether the arguments ask for the audit: one of them is "--check", before any "--".
// Looked at before the options are parsed, so that a wrong option beside --check ends
// with the audit's status rather than the window's.
bool AsksForThemeCheck(int argc, char** argv);
