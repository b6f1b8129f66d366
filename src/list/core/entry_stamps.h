// The stamps of icon entries, taken before the entries are read, and the entries whose
// stamps no longer hold: what was read of them may not be what they hold now.
#pragma once
#include "scan/core/file_stamp.h"
#include "scan/core/walker.h"

#include <ctime>
#include <vector>

struct EntryStamp {
    FileStamp Own;        // the entry itself, a link not followed
    FileStamp Followed;   // what it leads to; the same as Own for all but links
};

struct EntryStamps {
    timespec TakenAt = {};            // before the first stamp was taken
    std::vector<EntryStamp> Stamps;   // by entry
};

// The stamp of one entry now.
EntryStamp StampEntry(const IconEntry& entry);
// The entries, in order, that changed since stamps were taken, or whose stamps lay within
// a tick of a change then, so that a change may hide behind an equal stamp.
std::vector<size_t> EntriesToReadAgain(const IconEntries& entries, const EntryStamps& stamps,
                                       unsigned threadCount);
// True when a folder of folders no longer has the stamp it had before it was listed, or
// had it within a tick of a change.
bool AnyFolderChanged(const WalkedFolders& folders, const timespec& listedAt);
