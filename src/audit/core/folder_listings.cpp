// Folders reached under many names (links within a theme and between themes): each is
// listed once, by what it is (device and inode), and read under every name that reaches it.
#include "audit/core/folder_listings.h"

#include "scan/core/paths.h"
#include "scan/core/work_pool.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

void AddBelow(const std::unordered_map<std::string, FolderListing*>& byPath, const std::string& path,
              const FileIdentity& id)
{
    std::string parentPath = ParentFolderOf(path);
    auto parent = byPath.find(parentPath);
    // The name is cut between the parent's path and the last slash: "a/b/" under "a/" gives
    // substr(2, 4 - 2 - 1), "b". A parent that kept its earlier listing is null here, so its
    // children are not added twice.
    if (parent != byPath.end() && parent->second)
        parent->second->Below.emplace_back(path.substr(parentPath.size(), path.size() - parentPath.size() - 1), id);
}

struct FolderWalk {
    IconEntries Files;
    WalkedFolders Folders;
    FolderLinks Links;
};

} // namespace

// The listings keep pointers to the entries of files, so files must outlive them and its entries
// must stay in place.
void AddWalkedFolders(const IconEntries& files, const WalkedFolders& folders, const FolderLinks& links,
                      bool whole, FolderListings& listings)
{
    // null for a folder that keeps the listing it had
    std::unordered_map<std::string, FolderListing*> byPath;
    for (const WalkedFolder& folder : folders) {
        auto known = listings.ByIdentity.emplace(folder.Stamp.Identity, FolderListing());
        FolderListing& listing = known.first->second;
        // A known listing is replaced only when it is not whole and this walk is. A folder met
        // twice in one walk therefore keeps the first path, and its files are taken under that
        // path alone.
        if (!known.second && (listing.Whole || !whole)) {
            byPath.emplace(folder.Path, nullptr);
            continue;
        }
        listing = FolderListing{folder.Path, {}, {}, whole};
        byPath.emplace(folder.Path, &listing);
    }
    for (const IconEntry& file : files) {
        auto folder = byPath.find(file.FolderPath);
        if (folder != byPath.end() && folder->second)
            folder->second->Files.push_back(&file);
    }
    // Runs once byPath holds every walked folder, so a child may come before its parent in
    // folders.
    for (const WalkedFolder& folder : folders)
        AddBelow(byPath, folder.Path, folder.Stamp.Identity);
    for (const FolderLink& link : links)
        AddBelow(byPath, link.Path, link.Target);
    for (auto& folder : byPath)
        if (folder.second)
            std::sort(folder.second->Below.begin(), folder.second->Below.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
}

void ListFoldersOnce(const std::vector<std::string>& paths, const std::string& extensionList, bool recurse,
                     FolderListings& listings, std::vector<const FolderListing*>& found)
{
    std::vector<FileIdentity> ids(paths.size());
    std::vector<bool> known(paths.size(), false);
    std::vector<size_t> toList;
    std::unordered_map<FileIdentity, size_t, FileIdentityHash> listedHere;
    for (size_t i = 0; i < paths.size(); ++i) {
        struct stat st;
        // a folder that cannot be looked at has no listing
        if (stat(paths[i].c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        known[i] = true;
        ids[i] = IdentityOfStatus(st);
        auto listing = listings.ByIdentity.find(ids[i]);
        // A listing made without recursion cannot answer a recursive request, so that folder is
        // walked again.
        if (listing != listings.ByIdentity.end() && (listing->second.Whole || !recurse))
            continue;
        // Two paths to one folder have the same identity, and only the first is walked.
        if (listedHere.emplace(ids[i], toList.size()).second)
            toList.push_back(i);
    }
    std::vector<FolderWalk> walks(toList.size());
    WalkOptions options;
    options.ExtensionList = extensionList;
    options.Recurse = recurse;
    // Each worker writes only to its own slot of walks, sized beforehand, so no lock is needed;
    // the shared listings are filled afterwards, one walk at a time.
    RunOnWorkers(walks.size(), 0, [&](size_t w) {
        WalkOptions own = options;
        own.Folders = &walks[w].Folders;
        own.LinksToFolders = &walks[w].Links;
        ScanIconFiles(paths[toList[w]], own, walks[w].Files);
    });
    for (FolderWalk& walk : walks) {
        // Moved before the call, because AddWalkedFolders takes the addresses of the entries.
        listings.OwnFiles.push_back(std::move(walk.Files));
        AddWalkedFolders(listings.OwnFiles.back(), walk.Folders, walk.Links, recurse, listings);
    }
    found.assign(paths.size(), nullptr);
    for (size_t i = 0; i < paths.size(); ++i) {
        // Looked up by identity, so paths that reach the same folder get the same listing; a path
        // that failed stat or is no folder stays null.
        auto listing = known[i] ? listings.ByIdentity.find(ids[i]) : listings.ByIdentity.end();
        if (listing != listings.ByIdentity.end())
            found[i] = &listing->second;
    }
}
