// The icon-file walker: collects the files with a wanted extension below a folder.
#pragma once
#include "scan/core/file_stamp.h"

#include <string>
#include <vector>

struct IconEntry {
    std::string FolderPath; // ends with '/'; the file system's own bytes
    std::string FileName;   // exactly as the folder listing gives it
};
using IconEntries = std::vector<IconEntry>;

// A folder the walk could not open or list, and errno of the failure.
struct WalkFailure {
    std::string Path;   // as the walk reached it, without a trailing '/'
    int Error;
};
using WalkFailures = std::vector<WalkFailure>;

// Appends, depth-first in listing order, every file below folder whose lower-cased
// extension is in extensionList. Symbolic links are recorded only when withLinks is set.
// The folders that cannot be opened or listed are passed over, and appended to failures
// when it is given; folders, when given, receives every folder listed, each stamped before
// its listing.
void ScanIconFiles(const std::string& folder, const std::string& extensionList, bool recurse,
                   bool withLinks, IconEntries& entries, WalkFailures* failures = nullptr,
                   WalkedFolders* folders = nullptr);
