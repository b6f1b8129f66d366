// The icon-file walker: collects the files with a wanted extension below a folder.
#include "scan/walker.h"

#include "scan/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class EntryKind { Missing, Folder, Link, OtherFile };

EntryKind KindOf(int dirFd, const dirent* entry)
{
    switch (entry->d_type) {
    case DT_DIR: return EntryKind::Folder;
    case DT_LNK: return EntryKind::Link;
    case DT_UNKNOWN: break;
    default: return EntryKind::OtherFile;
    }
    struct stat st;
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Missing;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    return S_ISLNK(st.st_mode) ? EntryKind::Link : EntryKind::OtherFile;
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Folders are opened relative to their parent, so a deep tree is walked even where its
// full path grows past PATH_MAX, and a folder swapped for a link is never followed.
void ScanOpenFolder(int folderFd, const std::string& folder, const std::string& extensionList,
                    bool recurse, bool withLinks, IconEntries& entries)
{
    DIR* dir = fdopendir(folderFd);
    if (!dir) {
        close(folderFd);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        EntryKind kind = KindOf(dirfd(dir), entry);
        if (kind == EntryKind::Missing)
            continue;
        if (kind == EntryKind::Folder) {
            if (!recurse || IsDotOrDotDot(name))
                continue;
            int childFd = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0)
                ScanOpenFolder(childFd, folder + name + "/", extensionList, recurse, withLinks, entries);
            continue;
        }
        if (!ExtensionListHas(extensionList, LowerCase(ExtensionOf(name))))
            continue;
        if (kind == EntryKind::Link && !withLinks)
            continue;
        entries.push_back(IconEntry{folder, name});
    }
    closedir(dir);
}

} // namespace

void ScanIconFiles(const std::string& folder, const std::string& extensionList, bool recurse,
                   bool withLinks, IconEntries& entries)
{
    std::string start = EnsureTrailingSlash(folder);
    int fd = open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        ScanOpenFolder(fd, start, extensionList, recurse, withLinks, entries);
}
