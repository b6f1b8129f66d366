// What a file's status says of it at one moment, to know later whether it may have changed.
#pragma once
#include "scan/core/file_identity.h"

#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

struct FileStamp {
    int Error = 0;   // errno of the status call; 0 when the rest holds
    FileIdentity Identity;
    mode_t Mode = 0;
    off_t Size = 0;
    timespec Modified = {};
    timespec Changed = {};
};

bool SameFileStamp(const FileStamp& a, const FileStamp& b);
// The same file with the same bytes as far as its status tells: a change of mode, owner or
// links alone (which moves the change time) does not count.
bool SameFileContents(const FileStamp& a, const FileStamp& b);
// The stamp of a status already read.
FileStamp StampOfStatus(const struct stat& st);
// The status of name in folderFd (AT_FDCWD: name is a path), following a symbolic link
// or not.
FileStamp StampAt(int folderFd, const char* name, bool follow);
// The status of the folder at path, of any length, itself.
FileStamp FolderStamp(const std::string& path);
// The time a stamp is taken against: the file system's clock.
timespec StampClock();
// A file stamped at takenAt whose times lie within a tick of the file system's clock of
// takenAt could change again within that tick and keep its stamp: only a fresh read tells.
bool StampMayHide(const FileStamp& stamp, const timespec& takenAt);

// A folder that a walk listed, and its stamp from just before the listing.
struct WalkedFolder {
    std::string Path;
    FileStamp Stamp;
};
using WalkedFolders = std::vector<WalkedFolder>;
