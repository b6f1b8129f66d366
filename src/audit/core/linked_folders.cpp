// The folders a theme holds through links to folders, as the theme reaches them.
#include "audit/core/linked_folders.h"

#include "audit/core/folder_place.h"
#include "audit/core/outside_links.h"
#include "scan/core/paths.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {

struct ThemeFolder {
    int Theme;
    FileIdentity Identity;
    bool operator==(const ThemeFolder& other) const { return Theme == other.Theme && Identity == other.Identity; }
};

struct ThemeFolderHash {
    size_t operator()(const ThemeFolder& folder) const
    {
        return FileIdentityHash()(folder.Identity) ^ (static_cast<size_t>(folder.Theme) * 0x9E3779B97F4A7C15ull);
    }
};

// A folder reached by a theme, still to be looked into.
struct Reach {
    int Theme;
    std::string Path;
    FileIdentity Identity;
};

struct Expansion {
    std::unordered_set<ThemeFolder, ThemeFolderHash> Seen;
    std::vector<Reach> Stack;     // the last is taken first
    std::vector<Reach> Waiting;   // their folders are to be listed first
    std::vector<LinkedFolder> Found;
    CheckFindings* Outside;       // the links not followed out of the walk
    std::unordered_set<std::string> Refused;
};

void Expand(Expansion& expansion, const FolderListings& listings)
{
    while (!expansion.Stack.empty()) {
        Reach reach = std::move(expansion.Stack.back());
        expansion.Stack.pop_back();
        if (expansion.Seen.count(ThemeFolder{reach.Theme, reach.Identity}))
            continue;
        auto found = listings.ByIdentity.find(reach.Identity);
        if (found == listings.ByIdentity.end() || !found->second.Whole) {
            expansion.Waiting.push_back(std::move(reach));
            continue;
        }
        expansion.Seen.insert(ThemeFolder{reach.Theme, reach.Identity});
        const FolderListing& listing = found->second;
        for (auto below = listing.Below.rbegin(); below != listing.Below.rend(); ++below)
            if (!expansion.Seen.count(ThemeFolder{reach.Theme, below->second}))
                expansion.Stack.push_back(Reach{reach.Theme, reach.Path + below->first + "/", below->second});
        if (!listing.Files.empty())
            expansion.Found.push_back(LinkedFolder{reach.Theme, std::move(reach.Path), reach.Identity, &listing});
    }
}

// A waiting reach leads out of the walk: it is taken up only where another theme's or an
// icon folder's folders lie; elsewhere its link is a finding, once.
bool MayLeaveWalk(Expansion& expansion, const Reach& reach)
{
    std::string target;
    if (MayFollowFolderLink(reach.Path, target))
        return true;
    std::string link = reach.Path.substr(0, reach.Path.size() - 1);
    if (expansion.Refused.insert(link).second)
        expansion.Outside->push_back(CheckFinding{link, FindingKind::LinkOutside, target});
    return false;
}

// Lists the folders the waiting reaches lead to, and takes up those that now have a listing.
void ListWaiting(Expansion& expansion, FolderListings& listings)
{
    expansion.Waiting.erase(std::remove_if(expansion.Waiting.begin(), expansion.Waiting.end(),
                                           [&](const Reach& reach) { return !MayLeaveWalk(expansion, reach); }),
                            expansion.Waiting.end());
    std::vector<std::string> paths;
    for (const Reach& reach : expansion.Waiting)
        paths.push_back(reach.Path);
    std::vector<const FolderListing*> found;
    ListFoldersOnce(paths, "png;svg;xpm", true, listings, found);
    for (size_t i = expansion.Waiting.size(); i-- > 0;) {
        // what cannot be listed, or is no longer the folder it was, is passed over
        auto listing = listings.ByIdentity.find(expansion.Waiting[i].Identity);
        if (found[i] && listing != listings.ByIdentity.end() && listing->second.Whole)
            expansion.Stack.push_back(std::move(expansion.Waiting[i]));
    }
    expansion.Waiting.clear();
}

// The theme's folder and every folder above it.
std::vector<FileIdentity> FoldersHolding(const AuditTheme& theme)
{
    int fd = OpenFolderPath(AT_FDCWD, theme.Folder, O_RDONLY);
    if (fd < 0)
        return {};
    std::vector<FileIdentity> ids = FolderAndAncestors(fd);
    close(fd);
    return ids;
}

} // namespace

std::vector<LinkedFolder> FindLinkedFolders(const ThemeLayout& layout, const WalkedFolders& walked,
                                            const FolderLinks& links, FolderListings& listings, CheckFindings& outside)
{
    Expansion expansion;
    expansion.Outside = &outside;
    if (links.empty())
        return expansion.Found;
    // the walk lists a folder before the folders below it: each takes its parent's theme,
    // unless it is a theme's own
    ThemePrefixes prefixes = ThemePrefixesOf(layout);
    std::unordered_map<std::string, int> themeOf;
    auto themeOfParent = [&](const std::string& path) {
        auto parent = themeOf.find(ParentFolderOf(path));
        return parent == themeOf.end() ? -1 : parent->second;
    };
    auto usable = [&](int theme) { return theme >= 0 && !layout.Themes[static_cast<size_t>(theme)].Rules.Rejected; };
    for (const WalkedFolder& folder : walked) {
        auto own = prefixes.find(folder.Path);
        int theme = own != prefixes.end() ? own->second : themeOfParent(folder.Path);
        themeOf.emplace(folder.Path, theme);
        // a theme's own folders of the walk are its own already
        if (usable(theme))
            expansion.Seen.insert(ThemeFolder{theme, folder.Stamp.Identity});
    }
    std::vector<const FolderLink*> sorted;
    for (const FolderLink& link : links)
        sorted.push_back(&link);
    std::sort(sorted.begin(), sorted.end(), [](const FolderLink* a, const FolderLink* b) { return a->Path > b->Path; });
    std::unordered_set<int> linking;
    for (const FolderLink* link : sorted) {
        int theme = themeOfParent(link->Path);
        if (!usable(theme))
            continue;
        expansion.Stack.push_back(Reach{theme, link->Path, link->Target});
        // a link to a folder that holds the theme would make the theme hold itself, and
        // every theme beside it: the way ends there, as at a folder the theme holds itself
        if (linking.insert(theme).second)
            for (const FileIdentity& id : FoldersHolding(layout.Themes[static_cast<size_t>(theme)]))
                expansion.Seen.insert(ThemeFolder{theme, id});
    }
    Expand(expansion, listings);
    while (!expansion.Waiting.empty()) {
        ListWaiting(expansion, listings);
        Expand(expansion, listings);
    }
    return expansion.Found;
}
