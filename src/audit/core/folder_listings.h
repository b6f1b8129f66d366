// Folders reached under many names (links within a theme and between themes): each is
// listed once, by what it is (device and inode), and read under every name that reaches it.
#pragma once
#include "scan/core/file_identity.h"
#include "scan/core/walker.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// One folder's icon files and the folders below it, as it was first listed.
struct FolderListing {
    std::string Path;                      // where it was listed, ending with '/'
    std::vector<const IconEntry*> Files;   // the icon files it holds itself
    // its subfolders and its links to folders, by name, in the order of the names
    std::vector<std::pair<std::string, FileIdentity>> Below;
    bool Whole = false;                    // listed with the folders below it
};

struct FolderListings {
    std::unordered_map<FileIdentity, FolderListing, FileIdentityHash> ByIdentity;
    std::deque<IconEntries> OwnFiles;      // the files of the listings made here
};

// Adds the folders of one walk: files its icon files (they stay in place while listings
// is used), folders the folders it listed, links the links to folders it met; whole when
// it walked the folders below each. A folder known already keeps its listing, unless
// only this one is whole.
void AddWalkedFolders(const IconEntries& files, const WalkedFolders& folders, const FolderLinks& links,
                      bool whole, FolderListings& listings);
// The listing of the folder at each of paths, listed here where listings lack it (whole
// where recurse asks for that), each folder once whatever the paths that reach it, on all
// cores, taking the files of extensionList; found[i] null where paths[i] cannot be listed.
void ListFoldersOnce(const std::vector<std::string>& paths, const std::string& extensionList, bool recurse,
                     FolderListings& listings, std::vector<const FolderListing*>& found);
