// What an index.theme asks of its folders, and what is wrong in it, as lookup reads it.
#pragma once
#include "audit/core/index_theme.h"
#include "audit/core/size_folder_rule.h"

#include <string>
#include <vector>

enum class FolderType { Fixed, Scalable, Threshold };

// A folder that Directories or ScaledDirectories lists, with the keys of its group.
struct ListedFolder {
    std::string Name;       // as listed, relative to the theme's folder, no trailing '/'
    bool Usable = false;    // lookup takes it: it has a group with a Size
    long long Size = 0;
    long long Scale = 1;
    long long MinSize = 0;
    long long MaxSize = 0;
    long long Threshold = 2;
    FolderType Type = FolderType::Threshold;
};

struct ThemeRules {
    bool Rejected = false;                  // GLib cannot load the file: GTK drops the theme,
                                            // and nothing below applies
    bool HasDirectories = false;            // lookup takes the theme at all
    std::vector<ListedFolder> Folders;      // in listed order, each name once
    std::vector<std::string> Inherits;
    std::vector<std::string> Errors;        // one line each, in the order of the lists
};

ThemeRules ReadThemeRules(const ThemeIndex& index);
// The picture sides lookup serves from a usable folder: Size·Scale for Fixed, Size ±
// Threshold for Threshold, MinSize to MaxSize for Scalable, each times Scale.
SideRange SidesOf(const ListedFolder& folder);
