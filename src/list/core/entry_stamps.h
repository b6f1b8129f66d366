// The stamps of icon entries, taken before the entries are read, and the entries whose
// stamps no longer hold: what was read of them may not be what they hold now.
#pragma once
#include "scan/core/file_stamp.h"
#include "scan/core/walker.h"

#include <cstddef>
#include <ctime>
#include <vector>

struct EntryStamp {
    FileStamp Own;        // the entry itself, a link not followed
    FileStamp Followed;   // what it leads to; the same as Own for all but links
};

// The entries grouped by folder, so that a folder is looked up once for all its names
// rather than once for each: group g holds the entries Order[Starts[g]] up to
// Order[Starts[g + 1]], all of one folder, in ascending order. A large folder is split
// into several groups, so that the cores share it.
struct FolderGroups {
    std::vector<size_t> Order;
    std::vector<size_t> Starts;   // one more than the groups; empty when there are none
};

struct EntryStamps {
    timespec TakenAt = {};            // before the first stamp was taken
    std::vector<EntryStamp> Stamps;   // by entry
    FolderGroups Groups;              // of the entries, when found ahead
};

FolderGroups GroupByFolder(const IconEntries& entries);
// The stamp of name in the folder open as folderFd; what a link leads to is looked up only
// for a link.
EntryStamp StampEntryAt(int folderFd, const char* name);
// The stamp of an entry whose folder could not be opened; error is the open's errno.
EntryStamp UnreachableEntryStamp(int error);
// The stamp of one entry now, looked up from its folder, as the reading does.
EntryStamp StampEntry(const IconEntry& entry);
// The entries, in order, that changed since stamps were taken, or whose stamps lay within
// a tick of a change then, so that a change may hide behind an equal stamp. The entries
// are grouped by folder here when stamps.Groups is not of them.
std::vector<size_t> EntriesToReadAgain(const IconEntries& entries, const EntryStamps& stamps,
                                       unsigned threadCount);
// True when a folder of folders no longer has the stamp it had before it was listed, or
// had it within a tick of a change.
bool AnyFolderChanged(const WalkedFolders& folders, const timespec& listedAt);
