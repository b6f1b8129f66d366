// The audited folder, held open, and the way to every walked file from it: each folder
// is opened relative to it, so a file is reached at any depth, past PATH_MAX too.
#include "audit/core/audit_root.h"

#include "audit/core/folder_place.h"
#include "scan/core/link_target.h"
#include "scan/core/paths.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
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

bool EntryPathBelowRoot(const AuditRoot& root, const IconEntry& entry, std::string& path)
{
    if (root.Fd < 0)
        return false;
    path = FolderBelowRoot(root, entry) + entry.FileName;
    return path.size() < PATH_MAX;
}

int OpenEntryFile(const AuditRoot& root, const IconEntry& entry)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    // one lookup from the root where the path allows it, rather than the folder's and then
    // the file's: the folders on the way are followed alike
    std::string path;
    if (EntryPathBelowRoot(root, entry, path))
        return openat(root.Fd, path.c_str(), flags);
    EntryFolder folder(root, entry);
    if (folder.Fd < 0)
        return -1;
    return openat(folder.Fd, entry.FileName.c_str(), flags);
}
