// What each toolkit shows for one icon name from the command line: glimmerbox --lookup NAME FOLDER.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The sizes and scales asked for when none are named.
extern const long long LookupSizes[10];   // 16, 22, 24, 32, 48, 64, 96, 128, 256, 512
extern const long long LookupScales[2];   // 1, 2
// The largest size and scale taken: beyond them no toolkit is asked.
constexpr long long LookupSizeLimit = 4096;
constexpr long long LookupScaleLimit = 16;

struct LookupOptions {
    std::string Name;                     // the icon name, exact bytes
    std::vector<std::string> Folders;     // the arguments beside it: one, the theme's folder
    std::vector<std::string> Sizes;       // each --size=N; none: LookupSizes
    std::vector<std::string> Scales;      // each --scale=N; none: LookupScales
    std::vector<std::string> SearchPath;  // each --search-path=DIR; none: the toolkits' own folders
    std::string Format = "text";          // text or json
};

// Whether the arguments ask for the lookup: one of them is "--lookup" or starts with
// "--lookup=", before any "--".
bool AsksForIconLookup(int argc, char** argv);

// The command: the theme is the one FOLDER holds, found under its own name in FOLDER's
// parent folder and then in the search path, as are its parents. Writes the table (or one
// JSON object per size, scale and toolkit) to out. Returns 0 when some toolkit finds the
// icon, 1 when none does (the text says so), 2 for wrong arguments, a FOLDER that cannot be
// read or output that cannot be written, with one line on err.
int RunIconLookup(const LookupOptions& options, FILE* out, FILE* err);
