// Icons that a toolkit does not return at their own folder's size: another file of the same
// name, in a folder that lookup cannot tell apart from theirs there, comes first for it.
#include "audit/core/shadowing.h"

#include "audit/core/folder_listings.h"
#include "audit/core/icon_name_rule.h"
#include "audit/core/toolkit_lookup.h"
#include "scan/core/file_identity.h"
#include "scan/core/paths.h"
#include "scan/core/work_pool.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Name is a view into the file name of one of the entries that the search is given or
// lists, which stay in place until it ends.
struct IconKey {
    int Theme;
    std::string_view Name;
    bool operator==(const IconKey& other) const { return Theme == other.Theme && Name == other.Name; }
};

struct IconKeyHash {
    size_t operator()(const IconKey& key) const
    {
        return std::hash<std::string_view>()(key.Name) ^ (static_cast<size_t>(key.Theme) * 0x9E3779B97F4A7C15ull);
    }
};

// One folder's file of a name: lookup takes PNG before SVG before XPM.
struct Held {
    size_t Folder;   // index in the theme's Rules.Folders
    IconFormat Format;
    const IconEntry* File;
};

bool Exists(const Held& held)
{
    struct stat st;
    return stat((held.File->FolderPath + held.File->FileName).c_str(), &st) == 0;
}
using Holders = std::unordered_map<IconKey, std::vector<Held>, IconKeyHash>;

IconFormat FormatOf(const std::string& fileName)
{
    std::string suffix = fileName.substr(fileName.size() - 4);
    return suffix == ".png" ? IconFormat::Png : suffix == ".svg" ? IconFormat::Svg : IconFormat::Xpm;
}

size_t ListedOrder(const AuditTheme& theme, const ListedFolder& folder)
{
    return static_cast<size_t>(&folder - theme.Rules.Folders.data());
}

bool Takes(const FolderPlace* place)
{
    return place && place->Listed && place->Listed->Usable;
}

// GTK's own symbolic pictures, NAME.symbolic.png, stand for NAME before its other files in
// GTK 3 and GTK 4 and for NAME.symbolic in Qt: the audit leaves such names out.
const char SymbolicSuffix[] = ".symbolic.png";

std::string_view SymbolicNameOf(const std::string& fileName)
{
    const size_t length = sizeof SymbolicSuffix - 1;
    if (fileName.size() <= length || fileName.compare(fileName.size() - length, length, SymbolicSuffix) != 0)
        return std::string_view();
    return std::string_view(fileName).substr(0, fileName.size() - length);
}

// The name a file stands for in lookup: NAME of NAME.symbolic.png, else its icon name.
std::string_view LookupNameOf(const std::string& fileName)
{
    std::string_view symbolic = SymbolicNameOf(fileName);
    return symbolic.empty() ? IconNameIn(fileName) : symbolic;
}

void Offer(int theme, size_t folder, const IconEntry& file, Holders& holders)
{
    std::string_view symbolic = SymbolicNameOf(file.FileName);
    if (!symbolic.empty()) {
        holders[IconKey{theme, symbolic}].push_back(Held{folder, IconFormat::Symbolic, &file});
        return;
    }
    std::string_view name = IconNameIn(file.FileName);
    if (name.empty())
        return;
    holders[IconKey{theme, name}].push_back(Held{folder, FormatOf(file.FileName), &file});
}

// Whether the walk has seen every icon file of the theme's folder: it walked all icon
// files, and it walked the folder under its listed name (it never follows a link to a
// folder, whose files are listed apart).
bool WalkHolds(const AuditTheme& theme, const ListedFolder& folder, bool walkHasEveryIconFile,
               const std::unordered_set<std::string>& walked)
{
    return walkHasEveryIconFile && walked.count(WalkedPathOf(theme, folder)) > 0;
}

struct Listing {
    int Theme;
    size_t Folder;
    IconEntries Files;
};

using Request = std::pair<long long, long long>;   // Size, Scale

// Lists every folder that a toolkit may return for one of the requests and that the walk
// has not seen whole, as lookup lists it (the .svg files beside the window's rows, the
// folders of a theme outside the audited folder), on all cores. The files found stay in
// listings, where holders point.
using NeededNames = std::unordered_set<IconKey, IconKeyHash>;

void ListReturnableFolders(const ThemeLayout& layout, const std::vector<std::set<Request>>& requests,
                           bool walkHasEveryIconFile, const std::unordered_set<std::string>& walked,
                           const NeededNames& needed, FolderListings& folderListings, std::vector<Listing>& listings,
                           Holders& holders)
{
    for (size_t t = 0; t < layout.Themes.size(); ++t) {
        const AuditTheme& theme = layout.Themes[t];
        for (const ListedFolder& folder : theme.Rules.Folders) {
            if (!folder.Usable || WalkHolds(theme, folder, walkHasEveryIconFile, walked))
                continue;
            bool may = false;
            for (const Request& request : requests[t])
                may = may || MayReturn(folder, request.first, request.second);
            if (may)
                listings.push_back(Listing{static_cast<int>(t), ListedOrder(theme, folder), {}});
        }
    }
    // themes that link into another one reach the same folder under many names: each
    // folder is listed once, by device and inode, and shared between the listings of it
    std::vector<std::string> paths(listings.size());
    for (size_t i = 0; i < listings.size(); ++i) {
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(listings[i].Theme)];
        paths[i] = theme.Folder + theme.Rules.Folders[listings[i].Folder].Name;
    }
    std::vector<const FolderListing*> found;
    ListFoldersOnce(paths, "png;svg;xpm", false, folderListings, found);
    // a folder that is a link into another theme holds that theme's every icon: only the
    // names of the files checked are kept, under the theme's own spelling of the folder
    RunOnWorkers(listings.size(), 0, [&](size_t i) {
        if (!found[i])
            return;
        std::string folderPath = EnsureTrailingSlash(paths[i]);
        int t = listings[i].Theme;
        for (const IconEntry* file : found[i]->Files)
            if (needed.count(IconKey{t, LookupNameOf(file->FileName)}))
                listings[i].Files.push_back(IconEntry{folderPath, file->FileName});
    });
    for (const Listing& listing : listings)
        for (const IconEntry& file : listing.Files)
            Offer(listing.Theme, listing.Folder, file, holders);
}

// Each folder once, its best file, in listed order.
void SortHolders(Holders& holders)
{
    for (auto& entry : holders) {
        std::vector<Held>& held = entry.second;
        std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
            // a symbolic picture first, so that its name is known to be left out
            auto rank = [](IconFormat format) { return format == IconFormat::Symbolic ? -1 : static_cast<int>(format); };
            return a.Folder != b.Folder ? a.Folder < b.Folder : rank(a.Format) < rank(b.Format);
        });
        held.erase(std::unique(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.Folder == b.Folder; }),
                   held.end());
    }
}

// "GTK 2, GTK 4: a/x.png; GTK 3: b/x.png; Qt 5, Qt 6: c/x.png", the toolkits grouped by
// the file they return, in the order of the first of each group; one that takes none of
// the files (Qt takes no XPM file) is left out.
std::string ReturnedText(const std::vector<const IconEntry*>& returned)
{
    std::string text;
    std::vector<bool> done(ToolkitCount, false);
    for (int t = 0; t < ToolkitCount; ++t) {
        if (done[t] || !returned[t])
            continue;
        text += text.empty() ? "" : "; ";
        for (int u = t; u < ToolkitCount; ++u)
            if (returned[u] == returned[t]) {
                text += (u == t ? "" : ", ") + std::string(ToolkitName(static_cast<Toolkit>(u)));
                done[u] = true;
            }
        text += ": " + returned[t]->FolderPath + returned[t]->FileName;
    }
    return text;
}

// Which folder each listed folder of a theme is: one that is a link to another holds the
// same files, and returning either shows the same picture.
using FolderIds = std::vector<FileIdentity>;

FolderIds FolderIdsOf(const AuditTheme& theme)
{
    FolderIds ids;
    for (size_t i = 0; i < theme.Rules.Folders.size(); ++i) {
        struct stat st;
        bool known = stat((theme.Folder + theme.Rules.Folders[i].Name).c_str(), &st) == 0;
        // a folder that cannot be looked at is only itself
        ids.push_back(known ? IdentityOfStatus(st) : FileIdentity{0, static_cast<ino_t>(i)});
    }
    return ids;
}

void AddFinding(const IconEntry& file, const ListedFolder& folder, size_t folderIndex, const std::vector<Held>& held,
                const AuditTheme& theme, const FolderIds& ids, CheckFindings& findings)
{
    const std::vector<ListedFolder>& folders = theme.Rules.Folders;
    if (ServesForEvery(folder, folder.Size, folder.Scale) &&
        std::none_of(held.begin(), held.end(), [&](const Held& h) {
            return h.Folder != folderIndex && ServesForAny(folders[h.Folder], folder.Size, folder.Scale);
        }))
        return;   // the one folder that serves its own request
    std::vector<Candidate> candidates;
    for (const Held& h : held)
        candidates.push_back(Candidate{h.Folder, h.Format, true});
    std::vector<const IconEntry*> returned(ToolkitCount, nullptr);
    int own = 0, others = 0;
    size_t qtWinner = NoCandidate;
    for (int t = 0; t < ToolkitCount; ++t) {
        Toolkit toolkit = static_cast<Toolkit>(t);
        bool qt = toolkit == Toolkit::Qt5 || toolkit == Toolkit::Qt6;
        if (toolkit == Toolkit::Qt6) {
            if (qtWinner != NoCandidate)
                ++(ids[held[qtWinner].Folder] == ids[folderIndex] ? own : others);
            returned[t] = qtWinner == NoCandidate ? nullptr : held[qtWinner].File;
            continue;   // Qt 6 looks up as Qt 5 does
        }
        size_t winner = ReturnedCandidate(toolkit, theme.Rules.Folders, theme.Order, candidates, folder.Size,
                                          folder.Scale);
        // Qt passes over a dangling link: only the file it would take is looked at
        while (qt && winner != NoCandidate && !Exists(held[winner])) {
            candidates[winner].Exists = false;
            winner = ReturnedCandidate(toolkit, theme.Rules.Folders, theme.Order, candidates, folder.Size, folder.Scale);
        }
        if (qt)
            qtWinner = winner;
        if (winner == NoCandidate)
            continue;
        returned[t] = held[winner].File;
        // one icon of its own folder in another format is its own, as is the file of a
        // folder that is the same folder through a link
        (ids[held[winner].Folder] == ids[folderIndex] ? own : others) += 1;
    }
    if (others == 0)
        return;
    findings.push_back(CheckFinding{file.FolderPath + file.FileName, own == 0 ? FindingKind::Shadowed : FindingKind::Clash,
                                    ReturnedText(returned)});
}

} // namespace

void FindShadowedFiles(const ThemeLayout& layout, const IconEntries& files, bool walkHasEveryIconFile,
                       std::vector<CheckFindings>& perFile, FolderListings* folderListings)
{
    FolderListings ownListings;
    std::vector<std::set<Request>> requests(layout.Themes.size());
    Holders holders;
    std::vector<const FolderPlace*> places(files.size(), nullptr);
    // the walk gives the files of a folder one after another: each folder is looked at once
    std::unordered_set<std::string> walked;
    for (size_t i = 0; i < files.size(); ++i)
        if (i == 0 || files[i].FolderPath != files[i - 1].FolderPath)
            walked.insert(files[i].FolderPath);
    const FolderPlace* folderPlace = nullptr;
    bool holds = false;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i == 0 || files[i].FolderPath != files[i - 1].FolderPath) {
            folderPlace = PlaceOf(layout, files[i].FolderPath);
            if (Takes(folderPlace)) {
                const AuditTheme& theme = layout.Themes[static_cast<size_t>(folderPlace->Theme)];
                const ListedFolder& listed = *folderPlace->Listed;
                requests[static_cast<size_t>(folderPlace->Theme)].insert(Request{listed.Size, listed.Scale});
                holds = WalkHolds(theme, listed, walkHasEveryIconFile, walked);
            }
        }
        if (!Takes(folderPlace))
            continue;
        places[i] = folderPlace;
        if (holds)
            Offer(folderPlace->Theme, ListedOrder(layout.Themes[static_cast<size_t>(folderPlace->Theme)],
                                                  *folderPlace->Listed),
                  files[i], holders);
    }
    NeededNames needed;
    for (size_t i = 0; i < files.size(); ++i)
        if (places[i])
            needed.insert(IconKey{places[i]->Theme, IconNameIn(files[i].FileName)});
    std::vector<Listing> listings;
    ListReturnableFolders(layout, requests, walkHasEveryIconFile, walked, needed,
                          folderListings ? *folderListings : ownListings, listings, holders);
    SortHolders(holders);
    std::vector<FolderIds> ids(layout.Themes.size());
    for (size_t t = 0; t < layout.Themes.size(); ++t)
        if (!requests[t].empty())
            ids[t] = FolderIdsOf(layout.Themes[t]);
    RunOnWorkers(files.size(), 0, [&](size_t i) {
        const FolderPlace* place = places[i];
        std::string_view name = place && SymbolicNameOf(files[i].FileName).empty() ? IconNameIn(files[i].FileName)
                                                                                   : std::string_view();
        if (name.empty())
            return;
        auto found = holders.find(IconKey{place->Theme, name});
        if (found == holders.end() || found->second.size() < 2 ||
            std::any_of(found->second.begin(), found->second.end(),
                        [](const Held& held) { return held.Format == IconFormat::Symbolic; }))
            return;
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(place->Theme)];
        AddFinding(files[i], *place->Listed, ListedOrder(theme, *place->Listed), found->second, theme,
                   ids[static_cast<size_t>(place->Theme)], perFile[i]);
    });
}

namespace {

// The toolkits' names at text[at] up to their ": ", moving at past it; empty when there are none.
std::vector<std::string> ReadToolkitNames(const std::string& text, size_t& at)
{
    std::vector<std::string> names;
    size_t here = at;
    for (;;) {
        bool found = false;
        for (int t = 0; t < ToolkitCount && !found; ++t) {
            std::string name = ToolkitName(static_cast<Toolkit>(t));
            if (text.compare(here, name.size(), name) == 0) {
                names.push_back(name);
                here += name.size();
                found = true;
            }
        }
        if (!found)
            return {};
        if (text.compare(here, 2, ", ") == 0) {
            here += 2;
            continue;
        }
        if (text.compare(here, 2, ": ") != 0)
            return {};
        at = here + 2;
        return names;
    }
}

} // namespace

std::vector<ReturnedGroup> ReadReturnedText(const std::string& detail)
{
    std::vector<ReturnedGroup> groups;
    size_t at = 0;
    std::vector<std::string> names = ReadToolkitNames(detail, at);
    while (!names.empty()) {
        ReturnedGroup group{std::move(names), std::string()};
        // the path runs to the next "; " that a toolkit's name follows
        size_t end = at;
        for (;;) {
            end = detail.find("; ", end);
            if (end == std::string::npos)
                break;
            size_t next = end + 2;
            names = ReadToolkitNames(detail, next);
            if (!names.empty()) {
                group.Path = detail.substr(at, end - at);
                at = next;
                break;
            }
            end += 2;
        }
        if (end == std::string::npos) {
            group.Path = detail.substr(at);
            names.clear();
        }
        groups.push_back(std::move(group));
    }
    return groups;
}
