// The audited folder, held open, and the way to every walked file from it: each folder
// is opened relative to it, so a file is reached at any depth, past PATH_MAX too.
#include "audit/core/audit_root.h"

#include "audit/core/folder_place.h"
#include "scan/core/link_target.h"
#include "scan/core/paths.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string CurrentFolder()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string FolderBelowRoot(const AuditRoot& root, const IconEntry& entry)
{
    return entry.FolderPath.substr(root.Start.size());
}

// The entry's path relative to the root's descriptor, where it is short enough for one
// lookup: the folders on the way are followed as opening its folder first follows them.
bool EntryPathBelowRoot(const AuditRoot& root, const IconEntry& entry, std::string& path)
{
    if (root.Fd < 0)
        return false;
    path = FolderBelowRoot(root, entry) + entry.FileName;
    return path.size() < PATH_MAX;
}

} // namespace

AuditRoot::AuditRoot(const std::string& folder)
    : Start(EnsureTrailingSlash(folder)), Absolute(ResolveLinkTarget(CurrentFolder(), folder)),
      Fd(OpenFolderPath(AT_FDCWD, Start, O_RDONLY))
{
    // without its parent's listing, the name as spelled is the best there is
    if (Fd < 0 || !OwnFolderName(Fd, OwnName))
        OwnName = FilePartOf(Absolute);
}

AuditRoot::~AuditRoot()
{
    if (Fd >= 0)
        close(Fd);
}

EntryFolder::EntryFolder(const AuditRoot& root, const IconEntry& entry)
    : Fd(root.Fd < 0 ? -1 : OpenFolderPath(root.Fd, FolderBelowRoot(root, entry), O_RDONLY))
{
}

EntryFolder::~EntryFolder()
{
    if (Fd >= 0)
        close(Fd);
}

std::string SizeRulePath(const AuditRoot& root, const IconEntry& entry)
{
    return root.OwnName + "/" + FolderBelowRoot(root, entry);
}

std::string AbsoluteFolderOf(const AuditRoot& root, const IconEntry& entry)
{
    return root.Absolute + "/" + FolderBelowRoot(root, entry);
}

int OpenEntryFile(const AuditRoot& root, const IconEntry& entry)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    std::string path;
    if (EntryPathBelowRoot(root, entry, path))
        return openat(root.Fd, path.c_str(), flags);
    EntryFolder folder(root, entry);
    if (folder.Fd < 0)
        return -1;
    return openat(folder.Fd, entry.FileName.c_str(), flags);
}

bool StatEntryFile(const AuditRoot& root, const IconEntry& entry, struct stat& status)
{
    std::string path;
    if (EntryPathBelowRoot(root, entry, path))
        return fstatat(root.Fd, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    EntryFolder folder(root, entry);
    return folder.Fd >= 0 && fstatat(folder.Fd, entry.FileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}
