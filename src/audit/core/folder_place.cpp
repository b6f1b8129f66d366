// Where an open folder stands in the file system: which folder it is, its own name in its
// parent and how deep below the root it lies, each learnt from the folder itself.
#include "audit/core/folder_place.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A bound for a file system whose ".." never leads to the root.
constexpr size_t MaxFolderDepth = 1u << 20;

int OpenParent(int folderFd)
{
    return openat(folderFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The entry of the open folder listing that is the folder id, by its own status (a
// folder on which another is mounted lists the one below).
bool FindListedName(DIR* dir, const FileIdentity& id, std::string& name)
{
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        std::string listed = entry->d_name;
        if (listed == "." || listed == "..")
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (IdentityOfStatus(st) == id) {
            name = listed;
            return true;
        }
    }
    return false;
}

} // namespace

bool FolderIdentityOf(int folderFd, FileIdentity& id)
{
    struct stat st;
    if (fstat(folderFd, &st) != 0)
        return false;
    id = IdentityOfStatus(st);
    return true;
}

bool OwnFolderName(int folderFd, std::string& name)
{
    FileIdentity own, parent;
    if (!FolderIdentityOf(folderFd, own))
        return false;
    int parentFd = OpenParent(folderFd);
    if (parentFd < 0)
        return false;
    if (FolderIdentityOf(parentFd, parent) && parent == own) {
        close(parentFd);
        name.clear();
        return true;
    }
    DIR* dir = fdopendir(parentFd);
    if (!dir) {
        close(parentFd);
        return false;
    }
    bool found = FindListedName(dir, own, name);
    closedir(dir);
    return found;
}

std::vector<FileIdentity> FolderAndAncestors(int folderFd)
{
    std::vector<FileIdentity> ids;
    int fd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    while (fd >= 0 && ids.size() <= MaxFolderDepth) {
        FileIdentity here, up;
        if (!FolderIdentityOf(fd, here))
            break;
        ids.push_back(here);
        int parentFd = OpenParent(fd);
        bool atRoot = parentFd < 0 || !FolderIdentityOf(parentFd, up) || up == here;
        close(fd);
        fd = parentFd;
        if (atRoot)
            break;
    }
    if (fd >= 0)
        close(fd);
    return ids;
}

size_t FolderDepth(int folderFd)
{
    size_t levels = FolderAndAncestors(folderFd).size();
    return levels == 0 ? 0 : levels - 1;
}
