// The theme audit from the command line: glimmerbox --check FOLDER...
#pragma once

// The audit's status when it cannot do its work: wrong arguments, a folder it cannot
// read, findings it cannot write.
constexpr int ThemeCheckFailureStatus = 2;

// Whether the arguments ask for the audit: one of them is "--check", "--coverage" or
// "--compare", before any "--".
// Looked at before the options are parsed, so that a wrong option beside --check ends
// with the audit's status rather than the window's.
bool AsksForThemeCheck(int argc, char** argv);
