// The folders given to one audit, each walked once: a folder given again, or one inside a
// folder walked whole before, is answered from that walk, by device and inode.
#pragma once
#include "audit/core/folder_place.h"
#include "scan/core/walker.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct AuditRoot;

struct GivenFolders {
    std::unordered_set<FileIdentity, FileIdentityHash> Given;   // every folder given that can be opened
    // the folders walked whole (every folder below them listed), and the PNG files each walk found
    std::unordered_map<FileIdentity, size_t, FileIdentityHash> WalkedWhole;
    std::unordered_set<FileIdentity, FileIdentityHash> GivenWithPng;   // given folders a walk found PNG files below
};

// The folder's identity, looked up as spelled; false when it cannot be opened.
bool GivenFolderId(const std::string& folder, FileIdentity& id);
GivenFolders GivenFoldersOf(const std::vector<std::string>& folders);
// True when folder is one walked whole before, or lies inside one: walked then says how many
// PNG files lie below it (for a folder inside another, 1 for some and 0 for none).
bool WalkedBefore(const std::string& folder, const GivenFolders& given, size_t& walked);
// After the walk of root found entries: which of the given folders hold some of them, each
// folder between an entry and the root looked at once.
void NoteGivenWithPng(const AuditRoot& root, const IconEntries& entries, GivenFolders& given);
