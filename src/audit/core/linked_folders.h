// The folders a theme holds through links to folders, as the theme reaches them.
#pragma once
#include "audit/core/check_findings.h"
#include "audit/core/folder_listings.h"
#include "audit/core/theme_layout.h"

#include <string>
#include <unordered_set>
#include <vector>

// A folder with icon files that a theme reaches through a link, under the theme's spelling.
struct LinkedFolder {
    int Theme;
    std::string Path;               // ends with '/'
    FileIdentity Identity;
    const FolderListing* Listing;   // in the listings given to FindLinkedFolders
};

// Every folder with icon files below the links of a walk (links, met by the walk whose
// folders are walked and whose listings are in listings) as the theme of each link reaches
// it: each folder once for each theme, none that the theme holds in the walk itself, so
// loops of links end. The folders that listings lack (outside the walk) are listed here
// once each, with the folders below them, but only where MayFollowFolderLink lets the way
// out of the walk go on: elsewhere the link is a link-outside finding in outside, once.
std::vector<LinkedFolder> FindLinkedFolders(const ThemeLayout& layout, const WalkedFolders& walked,
                                            const FolderLinks& links, FolderListings& listings, CheckFindings& outside);

// What a walk reaches through links, for the findings of the themes that reach it.
struct LinkedReach {
    std::vector<LinkedFolder> Folders;
    const FolderListings* Listings = nullptr;
    std::unordered_set<std::string> Walked;   // the folders the walk listed under their own names
};
