// The icon files of each size folder by name, and which of them stands for an icon there.
#pragma once
#include "scan/core/walker.h"

#include <string>
#include <unordered_map>
#include <vector>

// At most this many size folders are indexed and shown side by side: a theme has a few
// dozen; a base folder of thousands of subfolders is no theme, and a column each would
// neither fit a screen nor open fast.
constexpr size_t MaxSizeColumns = 64;

struct SizeFolderNames {
    std::string Name;     // the size folder's name, as in SizeFolders
    std::string Folder;   // base folder + Name + '/'
    // file name → the folders below Folder holding a file of that name ("" for Folder
    // itself, else ending with '/'), sorted bytewise
    std::unordered_map<std::string, std::vector<std::string>> Places;
};

struct SizeIndex {
    bool Built = false;
    std::string BaseFolder;
    bool Links = false;
    size_t SizeCount = 0;                  // size folders there are, indexed or not
    std::vector<SizeFolderNames> Sizes;    // the first MaxSizeColumns, in their order
};

// Walks the first MaxSizeColumns of sizeFolders below baseFolder (ending with '/') for PNG
// files as the list does, links only when links is set, one size folder per worker on
// threadCount threads (0: the usable cores).
void BuildSizeIndex(const std::string& baseFolder, const std::vector<std::string>& sizeFolders, bool links,
                    unsigned threadCount, SizeIndex& index);
// Whether index was built for this base folder and link choice.
bool SizeIndexAnswers(const SizeIndex& index, const std::string& baseFolder, bool links);

enum class SizePlace {
    Missing,     // no file of that name below the size folder
    SamePlace,   // at the same subfolder path as the row's file
    Elsewhere,   // not there: the first file of that name below the size folder
};

struct SizeChoice {
    SizePlace Place = SizePlace::Missing;
    IconEntry Entry;   // the file, when not Missing
};

// The file of size folder size that stands for name, found at subfolder (below the size
// folder, "" or ending with '/') of the row's own file.
SizeChoice ChooseSizeFile(const SizeFolderNames& size, const std::string& subfolder, const std::string& name);
// The part of folder below sizeFolder ("apps/" for sizeFolder + "apps/"); "" when folder
// does not lie below it.
std::string SubfolderBelow(const std::string& folder, const std::string& sizeFolder);
