// The icon-file walker: collects the files with a wanted extension below a folder.
#include "scan/core/walker.h"

#include "scan/core/paths.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The walk keeps its own stack of folders instead of recursing, and each folder is open
// only while it is listed or while the walk stands in it: a folder's entries are read
// first, then the folder is left for its subfolders and found again through "..". So a
// tree of any depth needs a few descriptors, a few hundred bytes a level and no C stack.
struct FolderLevel {
    std::string Pending;    // the entries still to take, in listing order: a mark, the name, '\0'
    size_t Next = 0;        // where the next of them starts in Pending
    size_t PathLength = 0;  // of the walk's path up to and including this folder's '/'
    FileIdentity Identity;  // which folder this is, to know it again when coming back
    bool HasFolders = false;
};

constexpr char FileMark = 'f';
constexpr char FolderMark = 'd';

void NoteFailure(const WalkOptions& options, const std::string& path, int error)
{
    if (options.Failures)
        options.Failures->push_back(WalkFailure{path, error});
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

void AddPending(FolderLevel& level, char mark, const char* name)
{
    level.Pending += mark;
    level.Pending += name;
    level.Pending += '\0';
    level.HasFolders = level.HasFolders || mark == FolderMark;
}

// Records the files of a folder that has no subfolders, all at once.
void TakeFiles(const FolderLevel& level, const std::string& folderPath, IconEntries& entries)
{
    for (size_t at = 0; at < level.Pending.size();) {
        const char* name = level.Pending.c_str() + at + 1;
        size_t nameLength = strlen(name);
        entries.push_back(IconEntry{folderPath, std::string(name, nameLength)});
        at += nameLength + 2;
    }
}

void NoteFolderLink(int folderFd, const char* name, const std::string& path, FolderLinks& links)
{
    struct stat st;
    if (fstatat(folderFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode))
        links.push_back(FolderLink{path + name + "/", IdentityOfStatus(st)});
}

// The kind comes from the listing where it tells one, else from the entry's own status;
// an entry whose status cannot be read is left out.
void ListEntry(int folderFd, const dirent* entry, const std::string& path, const WalkOptions& options,
               FolderLevel& level)
{
    const char* name = entry->d_name;
    if (IsDotOrDotDot(name))
        return;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR) {
        if (options.Recurse)
            AddPending(level, FolderMark, name);
        return;
    }
    if (!ExtensionListHas(options.ExtensionList, LowerCase(ExtensionOf(name)))) {
        if (type == DT_LNK && options.LinksToFolders)
            NoteFolderLink(folderFd, name, path, *options.LinksToFolders);
        return;
    }
    if (type == DT_LNK && !options.Links)
        return;
    AddPending(level, FileMark, name);
}

// Reads the subfolders and wanted files of an open folder, found at path, into level.
bool ListFolder(int folderFd, const std::string& path, const WalkOptions& options, FolderLevel& level)
{
    // Looking up "." needs the right to search the folder, as every status of an entry in
    // it does: a folder that may be listed but not searched (r--) gives nothing, since no
    // entry's status can be read, and this one look stands for a look at each entry.
    struct stat st;
    if (fstatat(folderFd, ".", &st, 0) != 0)
        return false;
    level.Identity = IdentityOfStatus(st);
    // stamped before it is listed: any change during the listing shows in a later stamp
    if (options.Folders)
        options.Folders->push_back(WalkedFolder{path, StampOfStatus(st)});
    int listFd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0)
        return false;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return false;
    }
    while (const dirent* entry = readdir(dir))
        ListEntry(folderFd, entry, path, options, level);
    closedir(dir);
    return true;
}

bool IsFolderOf(int fd, const FolderLevel& level)
{
    struct stat st;
    return fstat(fd, &st) == 0 && IdentityOfStatus(st) == level.Identity;
}

// Back from a finished folder to its parent. When ".." is no longer that parent (a folder
// on the way was moved meanwhile), the parent is looked up again by its path from the
// start folder; when that is not it either, the walk cannot go on.
int ReturnToParent(int childFd, int startFd, const std::string& path, size_t startLength,
                   const FolderLevel& parent)
{
    int fd = openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(childFd);
    if (fd >= 0 && IsFolderOf(fd, parent))
        return fd;
    if (fd >= 0)
        close(fd);
    std::string relative = path.substr(startLength, parent.PathLength - startLength);
    fd = OpenFolderPath(startFd, relative, O_RDONLY | O_NOFOLLOW);
    if (fd >= 0 && IsFolderOf(fd, parent))
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// Takes the next pending entry of the innermost folder: records a file, or enters a
// subfolder. Returns false when the folder has nothing left.
bool TakeNext(std::vector<FolderLevel>& levels, int& fd, std::string& path, const WalkOptions& options,
              IconEntries& entries)
{
    FolderLevel& level = levels.back();
    if (level.Next >= level.Pending.size())
        return false;
    char mark = level.Pending[level.Next];
    const char* name = level.Pending.c_str() + level.Next + 1;
    size_t nameLength = strlen(name);
    level.Next += nameLength + 2;
    if (mark == FileMark) {
        entries.push_back(IconEntry{path, std::string(name, nameLength)});
        return true;
    }
    // a folder swapped for a link since the listing is never followed
    int childFd = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (childFd < 0) {
        if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
            NoteFailure(options, path + std::string(name, nameLength), errno);
        return true;
    }
    path.append(name, nameLength);
    path += '/';
    FolderLevel child;
    if (!ListFolder(childFd, path, options, child)) {
        NoteFailure(options, path.substr(0, path.size() - 1), errno);
        close(childFd);
        path.resize(level.PathLength);
        return true;
    }
    if (!child.HasFolders) {
        // taken while this folder stays open, so there is no way back to find
        TakeFiles(child, path, entries);
        close(childFd);
        path.resize(level.PathLength);
        return true;
    }
    child.PathLength = path.size();
    levels.push_back(std::move(child));
    close(fd);
    fd = childFd;
    return true;
}

void Walk(int startFd, std::string& path, const WalkOptions& options, IconEntries& entries)
{
    std::vector<FolderLevel> levels(1);
    levels[0].PathLength = path.size();
    if (!ListFolder(startFd, path, options, levels[0])) {
        NoteFailure(options, path.substr(0, path.size() - 1), errno);
        return;
    }
    int fd = fcntl(startFd, F_DUPFD_CLOEXEC, 0);
    while (fd >= 0) {
        if (TakeNext(levels, fd, path, options, entries))
            continue;
        levels.pop_back();
        if (levels.empty())
            break;
        path.resize(levels.back().PathLength);
        fd = ReturnToParent(fd, startFd, path, levels[0].PathLength, levels.back());
    }
    if (fd >= 0)
        close(fd);
}

} // namespace

void ScanIconFiles(const std::string& folder, const WalkOptions& options, IconEntries& entries)
{
    std::string path = EnsureTrailingSlash(folder);
    int startFd = OpenFolderPath(AT_FDCWD, path, O_RDONLY);
    if (startFd < 0) {
        NoteFailure(options, folder, errno);
        return;
    }
    Walk(startFd, path, options, entries);
    close(startFd);
}
