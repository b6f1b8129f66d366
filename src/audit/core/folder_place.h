// Where an open folder stands in the file system: which folder it is, its own name in its
// parent and how deep below the root it lies, each learnt from the folder itself.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

struct FolderId {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const FolderId& other) const { return Device == other.Device && Inode == other.Inode; }
};
struct FolderIdHash {
    size_t operator()(const FolderId& id) const
    {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.Inode) * 31 + id.Device);
    }
};

// False when the folder's status cannot be read.
bool FolderIdOf(int folderFd, FolderId& id);
// The name under which the folder's parent lists it, links not followed, so that it does
// not depend on how the way to the folder was spelled: "" for the root. False when the
// parent cannot be listed or does not list it (name left unchanged).
bool OwnFolderName(int folderFd, std::string& name);
// The number of steps through ".." from the folder up to the root, or as far up as they go.
size_t FolderDepth(int folderFd);
