// The folders given to one audit, each walked once: a folder given again, or one inside a
// folder walked whole before, is answered from that walk, by device and inode.
#include "audit/core/given_folders.h"

#include "audit/core/audit_root.h"
#include "scan/core/paths.h"

#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

int OpenParent(int folderFd)
{
    return openat(folderFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Climbs from the open folder (taken over) through ".." while step says to go on past the
// folder reached; stops at the file system's root, or where a folder cannot be read.
template <typename Step>
void ClimbFrom(int fd, Step step)
{
    FileIdentity last;
    bool first = true;
    while (fd >= 0) {
        FileIdentity here;
        if (!FolderIdentityOf(fd, here) || (!first && here == last) || !step(here))
            break;
        first = false;
        last = here;
        int up = OpenParent(fd);
        close(fd);
        fd = up;
    }
    if (fd >= 0)
        close(fd);
}

} // namespace

bool GivenFolderId(const std::string& folder, FileIdentity& id)
{
    int fd = OpenFolderPath(AT_FDCWD, EnsureTrailingSlash(folder), O_RDONLY);
    bool known = fd >= 0 && FolderIdentityOf(fd, id);
    if (fd >= 0)
        close(fd);
    return known;
}

GivenFolders GivenFoldersOf(const std::vector<std::string>& folders)
{
    GivenFolders given;
    for (const std::string& folder : folders) {
        FileIdentity id;
        if (GivenFolderId(folder, id))
            given.Given.insert(id);
    }
    return given;
}

bool WalkedBefore(const std::string& folder, const GivenFolders& given, size_t& walked)
{
    if (given.WalkedWhole.empty())
        return false;
    FileIdentity own;
    bool isOwn = true, found = false;
    ClimbFrom(OpenFolderPath(AT_FDCWD, EnsureTrailingSlash(folder), O_RDONLY), [&](const FileIdentity& here) {
        if (isOwn)
            own = here;
        auto walk = given.WalkedWhole.find(here);
        if (walk != given.WalkedWhole.end()) {
            walked = isOwn ? walk->second : given.GivenWithPng.count(own);
            found = true;
            return false;
        }
        isOwn = false;
        return true;
    });
    return found;
}

void NoteGivenWithPng(const AuditRoot& root, const IconEntries& entries, GivenFolders& given)
{
    FileIdentity rootId;
    if (entries.empty() || root.Fd < 0 || !FolderIdentityOf(root.Fd, rootId))
        return;
    if (given.Given.count(rootId))
        given.GivenWithPng.insert(rootId);
    std::unordered_set<FileIdentity, FileIdentityHash> seen{rootId};
    std::unordered_set<std::string_view> folders;
    for (const IconEntry& entry : entries) {
        if (!folders.insert(entry.FolderPath).second)
            continue;
        EntryFolder folder(root, entry);
        int fd = folder.Fd < 0 ? -1 : fcntl(folder.Fd, F_DUPFD_CLOEXEC, 0);
        ClimbFrom(fd, [&](const FileIdentity& here) {
            if (!seen.insert(here).second)
                return false;
            if (given.Given.count(here))
                given.GivenWithPng.insert(here);
            return true;
        });
    }
}
