// Icons that lookup never returns: another file of the same name in a folder of the same
// type, size and scale comes first in Directories.
#include "audit/core/shadowing.h"

#include "audit/core/icon_name_rule.h"

#include <unordered_map>

namespace {

// Folders of one type, size, scale and range serve the same requests, so the first of
// them always wins; a Scalable folder of Size 128 beside a Fixed one of 128 does not hide
// it, since it serves other sizes too.
struct IconKey {
    int Theme;
    FolderType Type;
    long long Size;
    long long Scale;
    long long Low;
    long long High;
    std::string Name;
    bool operator==(const IconKey& other) const
    {
        return Theme == other.Theme && Type == other.Type && Size == other.Size && Scale == other.Scale &&
               Low == other.Low && High == other.High && Name == other.Name;
    }
};

struct IconKeyHash {
    size_t operator()(const IconKey& key) const
    {
        size_t numbers = static_cast<size_t>(key.Size) * 31 + static_cast<size_t>(key.Scale) * 7 +
                         static_cast<size_t>(key.Low) * 131 + static_cast<size_t>(key.High);
        return std::hash<std::string>()(key.Name) ^ numbers ^ (static_cast<size_t>(key.Theme) << 16);
    }
};

// Where a folder stands in its theme's Directories.
size_t ListedOrder(const ThemeLayout& layout, const FolderPlace& place)
{
    const AuditTheme& theme = layout.Themes[static_cast<size_t>(place.Theme)];
    return static_cast<size_t>(place.Listed - theme.Rules.Folders.data());
}

// Within one folder lookup takes PNG before SVG before XPM.
int SuffixRank(const std::string& fileName)
{
    std::string suffix = fileName.substr(fileName.size() - 4);
    return suffix == ".png" ? 0 : suffix == ".svg" ? 1 : 2;
}

bool ComesFirst(const ThemeLayout& layout, const IconEntries& files, const std::vector<const FolderPlace*>& places,
                size_t candidate, size_t current)
{
    if (places[candidate] != places[current])
        return ListedOrder(layout, *places[candidate]) < ListedOrder(layout, *places[current]);
    return SuffixRank(files[candidate].FileName) < SuffixRank(files[current].FileName);
}

} // namespace

void FindShadowedFiles(const ThemeLayout& layout, const IconEntries& files, std::vector<CheckFindings>& perFile)
{
    // the file lookup returns for each name, size and scale: the one of the first folder
    std::unordered_map<IconKey, size_t, IconKeyHash> returned;
    std::vector<const FolderPlace*> places(files.size(), nullptr);
    std::vector<IconKey> keys(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const FolderPlace* place = PlaceOf(layout, files[i].FolderPath);
        if (!place || !place->Listed || !place->Listed->Usable)
            continue;
        std::string name = IconNameOf(files[i].FileName);
        if (name.empty())
            continue;
        places[i] = place;
        const ListedFolder& listed = *place->Listed;
        SideRange sides = SidesOf(listed);
        keys[i] = IconKey{place->Theme, listed.Type, listed.Size, listed.Scale, sides.Low, sides.High, name};
        auto found = returned.emplace(keys[i], i);
        if (!found.second && ComesFirst(layout, files, places, i, found.first->second))
            found.first->second = i;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (!places[i])
            continue;
        size_t winner = returned[keys[i]];
        if (places[winner] == places[i])
            continue;   // the same folder: one icon in other formats
        perFile[i].push_back(CheckFinding{files[i].FolderPath + files[i].FileName, FindingKind::Shadowed,
                                          files[winner].FolderPath + files[winner].FileName});
    }
}
