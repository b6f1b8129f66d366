// Icons that lookup never returns: another file of the same name in a folder of the same
// type, size and scale comes first in Directories.
#include "audit/core/shadowing.h"

#include "audit/core/icon_name_rule.h"
#include "scan/core/work_pool.h"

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
    const IconEntry* File;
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

void Offer(const FolderKey& key, size_t order, const IconEntry& file,
           std::unordered_map<IconKey, Returned, IconKeyHash>& returned)
{
    std::string name = IconNameOf(file.FileName);
    if (name.empty())
        return;
    Returned candidate{order, SuffixRank(file.FileName), &file};
    auto found = returned.emplace(IconKey{key, std::move(name)}, candidate);
    const Returned& best = found.first->second;
    if (!found.second && std::tie(candidate.Order, candidate.Rank) < std::tie(best.Order, best.Rank))
        found.first->second = candidate;
}

// Whether the walk has seen every icon file of the theme's folder: it walked all icon
// files, and the folder lies inside the walked folder.
bool WalkHolds(const AuditTheme& theme, const ListedFolder& folder, bool walkHasEveryIconFile)
{
    if (!walkHasEveryIconFile)
        return false;
    return theme.Inside || (folder.Name + "/").compare(0, theme.PrefixRelative.size(), theme.PrefixRelative) == 0;
}

struct Listing {
    int Theme;
    const ListedFolder* Folder;
    IconEntries Files;
};

// Lists every folder that serves what one of the files' folders serves and that the walk
// has not seen whole, as lookup lists it (the .svg files beside the window's rows, the
// folders of a theme outside the audited folder), on all cores. The files found stay in
// listings, where returned points.
void ListServingFolders(const ThemeLayout& layout, const std::set<FolderKey>& needed, bool walkHasEveryIconFile,
                        std::vector<Listing>& listings,
                        std::unordered_map<IconKey, Returned, IconKeyHash>& returned)
{
    for (size_t t = 0; t < layout.Themes.size(); ++t)
        for (const ListedFolder& folder : layout.Themes[t].Rules.Folders)
            if (folder.Usable && needed.count(KeyOf(static_cast<int>(t), folder)) &&
                !WalkHolds(layout.Themes[t], folder, walkHasEveryIconFile))
                listings.push_back(Listing{static_cast<int>(t), &folder, {}});
    WalkOptions options;
    options.ExtensionList = "png;svg;xpm";
    options.Recurse = false;
    RunOnWorkers(listings.size(), 0, [&](size_t i) {
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(listings[i].Theme)];
        ScanIconFiles(theme.Folder + listings[i].Folder->Name, options, listings[i].Files);
    });
    for (const Listing& listing : listings) {
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(listing.Theme)];
        for (const IconEntry& file : listing.Files)
            Offer(KeyOf(listing.Theme, *listing.Folder), ListedOrder(theme, *listing.Folder), file, returned);
    }
}

} // namespace

void FindShadowedFiles(const ThemeLayout& layout, const IconEntries& files, bool walkHasEveryIconFile,
                       std::vector<CheckFindings>& perFile)
{
    std::set<FolderKey> needed;
    std::unordered_map<IconKey, Returned, IconKeyHash> returned;
    std::vector<const FolderPlace*> places(files.size(), nullptr);
    for (size_t i = 0; i < files.size(); ++i) {
        const FolderPlace* place = PlaceOf(layout, files[i].FolderPath);
        if (!Takes(place))
            continue;
        places[i] = place;
        FolderKey key = KeyOf(place->Theme, *place->Listed);
        needed.insert(key);
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(place->Theme)];
        if (WalkHolds(theme, *place->Listed, walkHasEveryIconFile))
            Offer(key, ListedOrder(theme, *place->Listed), files[i], returned);
    }
    std::vector<Listing> listings;
    ListServingFolders(layout, needed, walkHasEveryIconFile, listings, returned);
    for (size_t i = 0; i < files.size(); ++i) {
        const FolderPlace* place = places[i];
        std::string name = place ? IconNameOf(files[i].FileName) : std::string();
        if (name.empty())
            continue;
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(place->Theme)];
        auto found = returned.find(IconKey{KeyOf(place->Theme, *place->Listed), name});
        if (found == returned.end() || found->second.Order == ListedOrder(theme, *place->Listed))
            continue;   // returned, or one icon of its own folder in another format
        const IconEntry& winner = *found->second.File;
        perFile[i].push_back(CheckFinding{files[i].FolderPath + files[i].FileName, FindingKind::Shadowed,
                                          winner.FolderPath + winner.FileName});
    }
}
