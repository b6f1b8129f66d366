// Which file each toolkit returns for an icon name at a size and scale: the theme, its
// parents through Inherits and hicolor in the order each toolkit follows them, across the
// folders of a search path, then the loose files of the search folders.
#pragma once
#include "audit/core/index_rules.h"
#include "audit/core/toolkit_lookup.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// A theme as lookup finds it by name: its index.theme read from the first search folder
// whose folder of that name holds one, its listed folders looked for in every such folder.
// GTK and Qt read it apart: GTK drops a theme whose index GLib rejects or that has no
// Directories; Qt passes over a line it cannot read and takes every group with a Size as
// a folder, whatever Directories lists.
struct SearchedTheme {
    std::string Name;
    bool ForQt = false;              // read as Qt reads it
    bool Found = false;              // some search folder holds NAME/index.theme, and lookup takes it
    std::vector<std::string> Bases;  // each search folder's NAME/ that is a folder, in search order
    ThemeRules Rules;
    LookupOrder Order;
};

// One search of one search path, each theme read once and each name of a theme looked
// for once, so that many sizes, scales and toolkits cost one look at the folders.
struct IconSearch {
    std::vector<std::string> SearchPath;   // the folders themes are found in, each ending with '/'
    std::vector<SearchedTheme> Themes;
    std::map<std::pair<bool, std::string>, size_t> ThemeByName;   // by ForQt and name
    // what a theme holds of a name: the files of its folders that lookup may take
    struct Held {
        size_t Folder;     // in the theme's Rules.Folders
        size_t Base;       // in the theme's Bases
        IconFormat Format;
        bool Exists;       // false for a dangling link
        std::string Path;
    };
    std::map<std::pair<size_t, std::string>, std::vector<Held>> HeldByName;
    // the chains of themes by ForQt and the theme's name
    std::map<std::pair<bool, std::string>, std::vector<size_t>> Chains;
};

// A search of the folders of searchPath (each given with or without a trailing '/').
IconSearch NewIconSearch(const std::vector<std::string>& searchPath);
// The folders themes are found in when none are named: ~/.icons, $XDG_DATA_HOME/icons, each
// $XDG_DATA_DIRS/icons, /usr/share/pixmaps.
std::vector<std::string> DefaultSearchPath();

// What a toolkit returns for one request.
struct ReturnedIcon {
    bool Answered = true;     // false where the toolkit has no answer: GTK 2 at a scale above 1
    std::string Path;         // the file; "" when the toolkit finds none
    long long ScaledFrom = 0; // the side in pixels of the picture when it is drawn at another
                              // side than size × scale; 0 when drawn as it is (an SVG file)
};

// The file toolkit returns for iconName from the theme named themeName, as its default
// lookup does (gtk_icon_theme_lookup_icon without flags in GTK 2 and 3, and without fallback
// names in GTK 4; QIcon::fromTheme in Qt), for a picture of size × scale. Qt alone takes a
// less specific name (a-b, then a, for a-b-c or a-b-symbolic) from each theme before its
// parents; GTK 3 and GTK 4 alone take NAME.symbolic.png before NAME.png; GTK 2 and GTK 3 alone
// take a file lying loose in a search folder when no theme has the name.
ReturnedIcon ReturnedIconFile(IconSearch& search, Toolkit toolkit, const std::string& themeName,
                              const std::string& iconName, long long size, long long scale);
// The themes toolkit looks a name up in, in its order, starting with themeName: each one
// found once (the indexes of search.Themes).
const std::vector<size_t>& ThemeChain(IconSearch& search, Toolkit toolkit, const std::string& themeName);
