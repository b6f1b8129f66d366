// The stamps of icon entries, taken before the entries are read, and the entries whose
// stamps no longer hold.
#include "list/core/entry_stamps.h"

#include "scan/core/paths.h"
#include "scan/core/work_pool.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// A folder's open costs about what one name's status does; a group this size shares it
// among enough names, and still gives a large folder to several cores.
constexpr size_t GroupSize = 64;

// The folder of path, of any length; -1 with errno set when it cannot be opened.
int OpenFolder(const std::string& path)
{
    // Cleared first, so that a failure which sets no errno is not reported with a stale value.
    errno = 0;
    int fd = OpenFolderPath(AT_FDCWD, path, O_PATH);
    if (fd < 0 && errno == 0)
        errno = ENOENT;
    return fd;
}

} // namespace

// For entries in folders A, B, A the counts are 2 and 1, giving Starts 0, 2, 3 and Order 0, 2, 1.
// The map's keys view the entries' own paths, so entries must not change meanwhile.
FolderGroups GroupByFolder(const IconEntries& entries)
{
    // a counting sort by folder, the folders in the order they first come
    std::unordered_map<std::string_view, size_t> folderIndex;
    std::vector<size_t> folderOf(entries.size());
    std::vector<size_t> counts;
    for (size_t i = 0; i < entries.size(); ++i) {
        // counts.size() is the index a new folder would get; for a known folder emplace changes
        // nothing and returns the index it already has.
        auto found = folderIndex.emplace(entries[i].FolderPath, counts.size());
        if (found.second)
            counts.push_back(0);
        folderOf[i] = found.first->second;
        ++counts[folderOf[i]];
    }
    FolderGroups groups;
    std::vector<size_t> next(counts.size());
    size_t start = 0;
    for (size_t f = 0; f < counts.size(); ++f) {
        next[f] = start;
        // A folder of 150 entries starts groups at 0, 64 and 128 from its own start, the last
        // holding 22.
        for (size_t piece = 0; piece < counts[f]; piece += GroupSize)
            groups.Starts.push_back(start + piece);
        start += counts[f];
    }
    // The closing bound lets the last group find its end at Starts[g + 1], like the others.
    if (!counts.empty())
        groups.Starts.push_back(start);
    groups.Order.resize(entries.size());
    // Walking the entries in ascending order keeps each folder's part of Order ascending.
    for (size_t i = 0; i < entries.size(); ++i)
        groups.Order[next[folderOf[i]]++] = i;
    return groups;
}

EntryStamp StampEntryAt(int folderFd, const char* name)
{
    EntryStamp stamp;
    stamp.Own = StampAt(folderFd, name, false);
    // An entry that is no link, or whose status failed, needs no second lookup: Followed repeats
    // Own, its error included.
    stamp.Followed = !stamp.Own.Error && S_ISLNK(stamp.Own.Mode) ? StampAt(folderFd, name, true) : stamp.Own;
    return stamp;
}

EntryStamp UnreachableEntryStamp(int error)
{
    EntryStamp stamp;
    // An error of 0 would read as a stamp that was taken, so it becomes ENOENT.
    stamp.Own.Error = stamp.Followed.Error = error ? error : ENOENT;
    return stamp;
}

EntryStamp StampEntry(const IconEntry& entry)
{
    int folderFd = OpenFolder(entry.FolderPath);
    if (folderFd < 0)
        return UnreachableEntryStamp(errno);
    EntryStamp stamp = StampEntryAt(folderFd, entry.FileName.c_str());
    close(folderFd);
    return stamp;
}

std::vector<size_t> EntriesToReadAgain(const IconEntries& entries, const EntryStamps& stamps,
                                       unsigned threadCount)
{
    FolderGroups found;
    const FolderGroups* groups = &stamps.Groups;
    // The count is the one thing compared, so groups found ahead must come from these same entries
    // in the same order.
    if (groups->Order.size() != entries.size()) {
        found = GroupByFolder(entries);
        groups = &found;
    }
    size_t groupCount = groups->Starts.empty() ? 0 : groups->Starts.size() - 1;
    // Bytes rather than vector<bool>, whose neighbouring bits share a word: the workers write
    // different elements at the same time.
    std::vector<unsigned char> again(entries.size(), 0);
    RunOnWorkers(groupCount, threadCount, [&](size_t g) {
        size_t first = groups->Starts[g], end = groups->Starts[g + 1];
        int folderFd = OpenFolder(entries[groups->Order[first]].FolderPath);
        // Saved at once, because later calls on this thread may overwrite errno; it is used just
        // when the open failed.
        int error = errno;
        for (size_t k = first; k < end; ++k) {
            size_t i = groups->Order[k];
            const EntryStamp& before = stamps.Stamps[i];
            EntryStamp now = folderFd >= 0 ? StampEntryAt(folderFd, entries[i].FileName.c_str())
                                           : UnreachableEntryStamp(error);
            // Equal stamps are not enough: one taken too close to a change could hide a later one,
            // so such an entry is read again as well.
            again[i] = !SameFileStamp(now.Own, before.Own) || !SameFileStamp(now.Followed, before.Followed) ||
                       StampMayHide(before.Own, stamps.TakenAt) || StampMayHide(before.Followed, stamps.TakenAt);
        }
        if (folderFd >= 0)
            close(folderFd);
    });
    std::vector<size_t> rows;
    // Collected by index after the workers are done, so the rows ascend whatever order the groups
    // finished in.
    for (size_t i = 0; i < again.size(); ++i)
        if (again[i])
            rows.push_back(i);
    return rows;
}

bool AnyFolderChanged(const WalkedFolders& folders, const timespec& listedAt)
{
    // StampMayHide needs no file access, so it is asked before the folder is looked up again; the
    // first hit ends the search.
    for (const WalkedFolder& folder : folders)
        if (StampMayHide(folder.Stamp, listedAt) || !SameFileStamp(FolderStamp(folder.Path), folder.Stamp))
            return true;
    return false;
}
