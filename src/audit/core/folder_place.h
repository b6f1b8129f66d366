// Where an open folder stands in the file system: which folder it is, its own name in its
// parent and how deep below the root it lies, each learnt from the folder itself.
#pragma once
#include "scan/core/file_identity.h"

#include <cstddef>
#include <string>
#include <vector>

// False when the folder's status cannot be read.
bool FolderIdentityOf(int folderFd, FileIdentity& id);
// The name under which the folder's parent lists it, links not followed, so that it does
// not depend on how the way to the folder was spelled: "" for the root. False when the
// parent cannot be listed or does not list it (name left unchanged).
bool OwnFolderName(int folderFd, std::string& name);
// The number of steps through ".." from the folder up to the root, or as far up as they go.
size_t FolderDepth(int folderFd);
// The folder and every folder above it, the same way up.
std::vector<FileIdentity> FolderAndAncestors(int folderFd);
