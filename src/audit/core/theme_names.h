// One theme's icon names and the listed folders that hold each, as lookup finds them.
#pragma once
#include "audit/core/index_rules.h"
#include "audit/core/toolkit_lookup.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A listed folder's file of a name, the best format it has it in (PNG before SVG before XPM).
struct NameHolder {
    size_t Folder;          // index in ThemeNames::Rules.Folders
    IconFormat Format;
    std::string_view FileName;   // into a name that outlives the ThemeNames (OfferNameFile)
};

struct ThemeNames {
    std::string Folder;                  // ends with '/'
    int ReadError = 0;                   // errno of reading index.theme; 0 when read
    ThemeRules Rules;
    LookupOrder Order;
    std::vector<std::string> Contexts;   // the Context key of each of Rules.Folders, "" when none
    bool Hidden = false;                 // Hidden=true: kept from theme choosers
    // when given, only these names are kept (the standard names, for missing-name)
    const std::unordered_set<std::string>* Wanted = nullptr;
    // by name (a view into its file's name), each folder once, in listed order (after
    // SortNameHolders)
    std::unordered_map<std::string_view, std::vector<NameHolder>> Holders;
    std::deque<std::string> OwnFileNames;   // the names ListThemeNames read, which Holders view
};

// Reads the theme's index.theme at folder (ending with '/'): rules, order, contexts, Hidden.
// False, with ReadError set, when it cannot be read.
bool ReadThemeNamesIndex(const std::string& folder, ThemeNames& names);
// Counts one file of a listed folder, when lookup takes it as an icon (.png, .svg, .xpm, and
// NAME.symbolic.png as NAME); fileName stays in place as long as names is used.
void OfferNameFile(ThemeNames& names, size_t folder, const std::string& fileName);
// The name lookup takes a listed folder's file for, with its holder; false when it takes
// none (the test OfferNameFile makes before it counts the file).
bool NameOfFile(size_t folder, const std::string& fileName, std::string_view& name, NameHolder& holder);
// Lists every usable listed folder of the theme and offers its files; folders given in
// skip (by index) are left to the caller.
void ListThemeNames(ThemeNames& names, const std::vector<bool>& skip = {});
// Each folder once with its best file (NAME.symbolic.png before all), in listed order.
void SortNameHolders(ThemeNames& names);
// The same for one name's holders.
void SortHolders(std::vector<NameHolder>& held);
// "16", "16@2", "scalable" (for a Scalable folder, with "@N" beyond scale 1).
std::string SizeLabel(const ListedFolder& folder);
