// The stamps of icon entries, taken before the entries are read, and the entries whose
// stamps no longer hold.
#include "list/core/entry_stamps.h"

#include "scan/core/paths.h"
#include "scan/core/work_pool.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

EntryStamp StampEntry(const IconEntry& entry)
{
    EntryStamp stamp;
    int folderFd = AT_FDCWD;
    std::string path = entry.FolderPath + entry.FileName;
    const char* name = path.c_str();
    // a path too long for one call is looked up from its folder, as the reading does
    if (path.size() >= PATH_MAX) {
        folderFd = OpenFolderPath(AT_FDCWD, entry.FolderPath, O_PATH);
        name = entry.FileName.c_str();
        if (folderFd < 0) {
            stamp.Own.Error = stamp.Followed.Error = ENOENT;
            return stamp;
        }
    }
    stamp.Own = StampAt(folderFd, name, false);
    stamp.Followed = !stamp.Own.Error && S_ISLNK(stamp.Own.Mode) ? StampAt(folderFd, name, true) : stamp.Own;
    if (folderFd != AT_FDCWD)
        close(folderFd);
    return stamp;
}

std::vector<size_t> EntriesToReadAgain(const IconEntries& entries, const EntryStamps& stamps,
                                       unsigned threadCount)
{
    std::vector<unsigned char> again(entries.size(), 0);
    RunOnWorkers(entries.size(), threadCount, [&](size_t i) {
        const EntryStamp& before = stamps.Stamps[i];
        EntryStamp now = StampEntry(entries[i]);
        again[i] = !SameFileStamp(now.Own, before.Own) || !SameFileStamp(now.Followed, before.Followed) ||
                   StampMayHide(before.Own, stamps.TakenAt) || StampMayHide(before.Followed, stamps.TakenAt);
    });
    std::vector<size_t> rows;
    for (size_t i = 0; i < again.size(); ++i)
        if (again[i])
            rows.push_back(i);
    return rows;
}

bool AnyFolderChanged(const WalkedFolders& folders, const timespec& listedAt)
{
    for (const WalkedFolder& folder : folders)
        if (StampMayHide(folder.Stamp, listedAt) || !SameFileStamp(FolderStamp(folder.Path), folder.Stamp))
            return true;
    return false;
}
