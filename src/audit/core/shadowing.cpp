// Icons that lookup never returns: another file of the same name in a folder of the same
// type, size and scale comes first in Directories.
#include "audit/core/shadowing.h"

#include "audit/core/icon_name_rule.h"

#include <set>
#include <tuple>
#include <unordered_map>

namespace {

// Folders of one type, size, scale and range serve the same requests, so the first of
// them always wins; a Scalable folder of Size 128 beside a Fixed one of 128 does not hide
// it, since it serves other sizes too.
using FolderKey = std::tuple<int, int, long long, long long, long long, long long>;

FolderKey KeyOf(int theme, const ListedFolder& folder)
{
    SideRange sides = SidesOf(folder);
    return FolderKey{theme, static_cast<int>(folder.Type), folder.Size, folder.Scale, sides.Low, sides.High};
}

struct IconKey {
    FolderKey Folder;
    std::string Name;
    bool operator==(const IconKey& other) const { return Folder == other.Folder && Name == other.Name; }
};

struct IconKeyHash {
    size_t operator()(const IconKey& key) const
    {
        size_t numbers = static_cast<size_t>(std::get<2>(key.Folder)) * 31 +
                         static_cast<size_t>(std::get<3>(key.Folder)) * 7 +
                         static_cast<size_t>(std::get<4>(key.Folder)) * 131 +
                         static_cast<size_t>(std::get<5>(key.Folder)) +
                         (static_cast<size_t>(std::get<0>(key.Folder)) << 16);
        return std::hash<std::string>()(key.Name) ^ numbers;
    }
};

// The file lookup returns for one name: the first in Directories, and within one folder
// PNG before SVG before XPM.
struct Returned {
    size_t Order;
    int Rank;
    std::string Path;
};

int SuffixRank(const std::string& fileName)
{
    std::string suffix = fileName.substr(fileName.size() - 4);
    return suffix == ".png" ? 0 : suffix == ".svg" ? 1 : 2;
}

size_t ListedOrder(const AuditTheme& theme, const ListedFolder& folder)
{
    return static_cast<size_t>(&folder - theme.Rules.Folders.data());
}

bool Takes(const FolderPlace* place)
{
    return place && place->Listed && place->Listed->Usable;
}

// Lists every folder of the theme that serves what one of the files' folders serves, as
// lookup lists it: the files of the walk may miss some (the .svg files beside the window's
// rows, the folders of a theme outside the audited folder).
void ListServingFolders(const ThemeLayout& layout, const std::set<FolderKey>& needed,
                        std::unordered_map<IconKey, Returned, IconKeyHash>& returned)
{
    for (size_t t = 0; t < layout.Themes.size(); ++t) {
        const AuditTheme& theme = layout.Themes[t];
        for (const ListedFolder& folder : theme.Rules.Folders) {
            if (!folder.Usable)
                continue;
            FolderKey key = KeyOf(static_cast<int>(t), folder);
            if (!needed.count(key))
                continue;
            IconEntries files;
            ScanIconFiles(theme.Folder + folder.Name, "png;svg;xpm", false, true, files);
            for (const IconEntry& file : files) {
                std::string name = IconNameOf(file.FileName);
                if (name.empty())
                    continue;
                Returned candidate{ListedOrder(theme, folder), SuffixRank(file.FileName), file.FolderPath + file.FileName};
                auto found = returned.emplace(IconKey{key, name}, candidate);
                const Returned& best = found.first->second;
                if (!found.second && std::tie(candidate.Order, candidate.Rank) < std::tie(best.Order, best.Rank))
                    found.first->second = candidate;
            }
        }
    }
}

} // namespace

void FindShadowedFiles(const ThemeLayout& layout, const IconEntries& files, std::vector<CheckFindings>& perFile)
{
    std::set<FolderKey> needed;
    for (const IconEntry& file : files) {
        const FolderPlace* place = PlaceOf(layout, file.FolderPath);
        if (Takes(place) && !IconNameOf(file.FileName).empty())
            needed.insert(KeyOf(place->Theme, *place->Listed));
    }
    std::unordered_map<IconKey, Returned, IconKeyHash> returned;
    ListServingFolders(layout, needed, returned);
    for (size_t i = 0; i < files.size(); ++i) {
        const FolderPlace* place = PlaceOf(layout, files[i].FolderPath);
        std::string name = IconNameOf(files[i].FileName);
        if (!Takes(place) || name.empty())
            continue;
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(place->Theme)];
        auto found = returned.find(IconKey{KeyOf(place->Theme, *place->Listed), name});
        if (found == returned.end() || found->second.Order == ListedOrder(theme, *place->Listed))
            continue;   // returned, or one icon of its own folder in another format
        perFile[i].push_back(CheckFinding{files[i].FolderPath + files[i].FileName, FindingKind::Shadowed,
                                          found->second.Path});
    }
}
