// The parents a theme inherits from: where lookup finds them, which are missing, and loops.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// The folders lookup finds themes in, for a theme whose folder is themeFolder: the
// theme's own parent folder, ~/.icons, $XDG_DATA_HOME/icons, each $XDG_DATA_DIRS/icons,
// /usr/share/pixmaps; each ends with '/'.
std::vector<std::string> IconFolders(const std::string& themeFolder);

// The folder of the first theme named name in folders (ending with '/'), "" when none holds one.
std::string FindThemeFolder(const std::string& name, const std::vector<std::string>& folders);
// The theme's name: its folder's last name, without the trailing '/'.
std::string ThemeNameOfFolder(const std::string& folder);

// One theme of a parent graph, with the parents its index.theme names that lookup finds.
struct ParentTheme {
    std::string Folder;                   // where it was first found, ending with '/'
    std::vector<size_t> Parents;          // in listed order
    std::vector<std::string> ParentNames; // the names that found them
    bool Read = false;
    // the search for loops: the theme's visiting order, the lowest order reachable
    // back, and its circle of themes that lead to one another (0: not yet known)
    size_t Order = 0, Lowest = 0, Circle = 0;
    bool Open = false;
    bool SelfParent = false;
};

// The themes reachable through the parents of the themes of one set of search folders,
// each found and read once, so that every theme of an audit is looked at in time linear
// in the themes and their parents.
struct ParentGraph {
    std::vector<std::string> Folders;
    std::unordered_map<std::string, size_t> FoundByName;   // SIZE_MAX when no folder holds it
    std::unordered_map<std::string, size_t> ByFolder;      // by real folder
    std::vector<ParentTheme> Themes;
    std::vector<size_t> CircleSizes;    // by Circle - 1
    size_t NextOrder = 1;
};

// The inherits-missing details of a theme (folder ends with '/', inherits from its
// index.theme, graph for the theme's IconFolders): each parent no folder holds, and the
// loop when the parents lead back to the theme itself ("loop: a, b, a"), at any length.
std::vector<std::string> MissingParents(const std::string& folder, const std::vector<std::string>& inherits,
                                        ParentGraph& graph);
// The same with a graph of its own.
std::vector<std::string> MissingParents(const std::string& folder, const std::vector<std::string>& inherits,
                                        const std::vector<std::string>& folders);
