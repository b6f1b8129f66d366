// Which folder of a theme each toolkit's icon lookup takes a name from, for a requested
// size and scale, as GTK 2, GTK 3, GTK 4, Qt 5 and Qt 6 choose (tests/toolkit_lookup_test.cpp
// asks each of them).
#pragma once
#include "audit/core/index_rules.h"

#include <cstddef>
#include <vector>

enum class Toolkit { Gtk2, Gtk3, Gtk4, Qt5, Qt6 };
constexpr int ToolkitCount = static_cast<int>(Toolkit::Qt6) + 1;

// "GTK 2", "GTK 3", "GTK 4", "Qt 5", "Qt 6"
const char* ToolkitName(Toolkit toolkit);

// The orders in which the toolkits meet a theme's folders (index.theme's Folders), beside
// the listed one.
struct LookupOrder {
    std::vector<bool> Gtk2Reads;     // listed in Directories: GTK 2 reads no ScaledDirectories
    std::vector<size_t> Gtk3Rank;    // GTK 3 meets a folder listed twice twice: its last place
    std::vector<size_t> Gtk4Group;   // GTK 4 takes folders of equal keys as one: the first of them
    std::vector<size_t> QtRank;      // Qt reads the groups by name: the place of each folder
};
LookupOrder LookupOrderOf(const ThemeIndex& index, const std::vector<ListedFolder>& folders);

// A usable folder that holds a name, with the best format it has it in.
enum class IconFormat { Png, Svg, Xpm, Symbolic };   // Symbolic: NAME.symbolic.png
struct Candidate {
    size_t Folder;   // index in the theme's Folders
    IconFormat Format;
    bool Exists = true;   // false for a dangling link, which GTK lists and Qt passes over
};
constexpr size_t NoCandidate = static_cast<size_t>(-1);

// The folder toolkit returns a name from, among candidates (in listed order, each folder
// once), for a request of size × scale: an index into candidates, NoCandidate when it
// takes none of them.
size_t ReturnedCandidate(Toolkit toolkit, const std::vector<ListedFolder>& folders, const LookupOrder& order,
                         const std::vector<Candidate>& candidates, long long size, long long scale);
// Whether a folder serves a request of size × scale for some toolkit: its picture is meant
// for that size there (GTK 2 asks at scale 1 only).
bool ServesForAny(const ListedFolder& folder, long long size, long long scale);
