// The audited folder, held open, and the way to every walked file from it: each folder
// is opened relative to it, so a file is reached at any depth, past PATH_MAX too.
#pragma once
#include "scan/core/walker.h"

#include <atomic>
#include <string>

struct stat;
struct ThemeLayout;

struct AuditRoot {
    std::string Start;      // EnsureTrailingSlash(folder), the prefix of every FolderPath
    std::string Absolute;   // "/..." without "." or ".." and without a trailing '/', to place
                            // the targets of links inside or outside it
    std::string OwnName;    // the folder's own name in its parent ("" for the root), the first
                            // name the size-folder rule reads
    int Fd = -1;            // the folder, opened at Start; -1 when it cannot be
    const ThemeLayout* Themes = nullptr;   // what index.theme asks of the folders, when known
    // set by another thread when the findings are no longer wanted: the search then reads
    // no more files and ends soon, with findings that mean nothing
    const std::atomic<bool>* Stop = nullptr;

    explicit AuditRoot(const std::string& folder);
    ~AuditRoot();
    AuditRoot(const AuditRoot&) = delete;
    AuditRoot& operator=(const AuditRoot&) = delete;
};

// Whether the audit of root has been told to stop.
inline bool AuditStopped(const AuditRoot& root)
{
    return root.Stop && root.Stop->load(std::memory_order_relaxed);
}

// The folder of a walked entry, opened relative to the root; Fd -1 when it cannot be.
struct EntryFolder {
    int Fd;
    EntryFolder(const AuditRoot& root, const IconEntry& entry);
    ~EntryFolder();
    EntryFolder(const EntryFolder&) = delete;
    EntryFolder& operator=(const EntryFolder&) = delete;
};

// The folders that the size-folder rule reads for entry: the root's own name and the
// folders below it, never those above, so the verdict is the same however the root
// was spelled. Ends with '/'.
std::string SizeRulePath(const AuditRoot& root, const IconEntry& entry);
// The entry's folder below the root as an absolute path, for placing link targets.
std::string AbsoluteFolderOf(const AuditRoot& root, const IconEntry& entry);
// Opens the entry's own file, never a link, for reading; O_NONBLOCK, so a fifo put in its
// place meanwhile does not block. -1 when it cannot be. Both this and StatEntryFile look
// the file up from the root in one go where its path allows, else from its folder.
int OpenEntryFile(const AuditRoot& root, const IconEntry& entry);
// The entry's own status, a link's and not its target's; false when it cannot be read.
bool StatEntryFile(const AuditRoot& root, const IconEntry& entry, struct stat& status);
