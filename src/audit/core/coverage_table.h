// What a theme holds at each size folder of each context, and the names it lacks at some of
// them, with what each toolkit shows there instead.
#pragma once
#include "audit/core/theme_names.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The folders of one context that serve one Size and Scale (or one Scalable folder's range).
struct CoverageColumn {
    std::string Label;            // "16", "16@2", "scalable"
    ListedFolder First;           // the first folder of the column in Directories
    std::vector<size_t> Folders;  // indexes in the theme's Rules.Folders
    size_t NameCount = 0;         // the names any of them holds
};

// What a group of toolkits returns for a name at a size the context lacks.
struct ShownInstead {
    std::vector<Toolkit> Toolkits;
    std::string File;        // the file's full path
    std::string FromLabel;   // the size of the folder it is scaled from: "16", "scalable"
};

struct MissingPlace {
    size_t Column;                   // index in ContextCoverage::Columns
    std::vector<ShownInstead> Shown; // empty when no toolkit returns a file
};

// A name the context holds at some fixed sizes and not at others, with no Scalable file.
struct PartialName {
    std::string Name;
    std::vector<MissingPlace> Missing;
};

struct ContextCoverage {
    std::string Context;                // "" for folders without a Context key
    std::vector<CoverageColumn> Columns; // in the order of Directories
    std::vector<PartialName> Partial;    // by name, bytewise
};

struct ThemeCoverage {
    std::string Folder;                  // ends with '/'
    std::vector<std::string> FolderNames;    // the theme's listed folders, as listed
    std::vector<ContextCoverage> Contexts;   // in the order of their first folder
};

// The coverage of a theme whose names are known (SortNameHolders done); a name with a
// NAME.symbolic.png picture, which only GTK 3 and GTK 4 take for it, is left out.
ThemeCoverage CoverageOf(const ThemeNames& names);
// The file and size each toolkit returns for name at size × scale among the theme's folders
// that hold it, grouped by file in the toolkits' order (Qt 6 looks up as Qt 5 does).
std::vector<ShownInstead> ShownAt(const ThemeNames& names, const std::vector<NameHolder>& holders, long long size,
                                  long long scale);

// The coverage of a theme built a run of names at a time (CoverageOf in pieces): the frame
// of contexts and columns, each run's names counted into a copy of it, the copies joined.
struct CoverageFrame {
    ThemeCoverage Empty;              // the contexts and columns, no name counted
    std::vector<size_t> ContextOf;    // by listed folder; SIZE_MAX for one lookup does not take
    std::vector<size_t> ColumnOf;
};
CoverageFrame CoverageFrameOf(const ThemeNames& names);
// What the toolkits return, by the holders' folders and formats and the size and scale asked:
// names held by the same folders in the same formats get the same folder from each toolkit.
struct ShownCache {
    std::unordered_map<std::string, std::array<size_t, ToolkitCount>> Returned;
    std::string Key;   // reused for each look-up
};
// Counts one name, with its holders as SortNameHolders leaves them, into coverage (a copy of
// frame.Empty); names are given bytewise in order, as their partial rows are kept.
void AddCoveredName(const ThemeNames& names, const CoverageFrame& frame, std::string_view name,
                    const std::vector<NameHolder>& holders, ShownCache& cache, ThemeCoverage& coverage);
// Adds the counts and partial names of part, made from the same frame for names after
// those of coverage.
void JoinCoverage(ThemeCoverage& coverage, ThemeCoverage&& part);
