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

// A symbolic link to a folder that a walk met; the walk never follows one.
struct FolderLink {
    std::string Path;       // the link's own path as the walk reached it, with a trailing '/'
    FileIdentity Target;    // the folder it finally leads to
};
using FolderLinks = std::vector<FolderLink>;

// What a walk collects and what it tells of itself; by default every PNG file below the
// folder, links included, as the audit walks.
struct WalkOptions {
    std::string ExtensionList = "png";  // fields separated by ';', each a lower-case extension
    bool Recurse = true;                // whether subfolders are walked
    bool Links = true;                  // whether symbolic links are recorded
    WalkFailures* Failures = nullptr;   // the folders that cannot be opened or listed; null for
                                        // the window's walk, which says nothing
    WalkedFolders* Folders = nullptr;   // every folder listed, stamped before its listing
    FolderLinks* LinksToFolders = nullptr;   // every link to a folder whose name has no
                                             // wanted extension (those are files of the walk)
};

// Appends, depth-first in listing order, every file below folder whose lower-cased
// extension is in options.ExtensionList. The folders that cannot be opened or listed are
// passed over.
void ScanIconFiles(const std::string& folder, const WalkOptions& options, IconEntries& entries);
