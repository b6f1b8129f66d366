// What a file's status says of it at one moment, to know later whether it may have changed.
#include "scan/core/file_stamp.h"

#include "scan/core/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than any file system's timestamp tick, and short enough that only files
// changed just before a fill are read once more.
constexpr long long TickNanoseconds = 1000000000LL;

// Puts both parts of a time on one scale so that times can be subtracted and compared: 2 s and 5
// ns become 2000000005.
long long Nanoseconds(const timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Must come right after the status call, because a failure is read from errno; st is looked at
// only when result is 0.
FileStamp StampOf(int result, const struct stat& st)
{
    if (result == 0)
        return StampOfStatus(st);
    FileStamp stamp;
    // An Error of 0 would mark the stamp as good, so a failure that left errno at 0 is recorded as
    // EIO.
    stamp.Error = errno ? errno : EIO;
    return stamp;
}

} // namespace

FileStamp StampOfStatus(const struct stat& st)
{
    FileStamp stamp;
    stamp.Identity = IdentityOfStatus(st);
    stamp.Mode = st.st_mode;
    stamp.Size = st.st_size;
    stamp.Modified = st.st_mtim;
    stamp.Changed = st.st_ctim;
    return stamp;
}

bool SameFileStamp(const FileStamp& a, const FileStamp& b)
{
    // A failed stamp has no other fields to compare: two failures with the same errno are equal,
    // and a failure never equals a good stamp, whose Error is 0.
    if (a.Error || b.Error)
        return a.Error == b.Error;
    return a.Identity == b.Identity && a.Mode == b.Mode && a.Size == b.Size &&
           SameTime(a.Modified, b.Modified) && SameTime(a.Changed, b.Changed);
}

bool SameFileContents(const FileStamp& a, const FileStamp& b)
{
    if (a.Error || b.Error)
        return a.Error == b.Error;
    return a.Identity == b.Identity && a.Size == b.Size && SameTime(a.Modified, b.Modified);
}

FileStamp StampAt(int folderFd, const char* name, bool follow)
{
    struct stat st;
    errno = 0;
    int result = fstatat(folderFd, name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW);
    return StampOf(result, st);
}

FileStamp FolderStamp(const std::string& path)
{
    // O_PATH gives a descriptor good enough for fstat without needing read permission on the
    // folder.
    int fd = OpenFolderPath(AT_FDCWD, path, O_PATH);
    if (fd < 0) {
        FileStamp stamp;
        stamp.Error = errno ? errno : ENOENT;
        return stamp;
    }
    struct stat st;
    errno = 0;
    int result = fstat(fd, &st);
    // Built before the close, which could overwrite the errno that StampOf reads.
    FileStamp stamp = StampOf(result, st);
    close(fd);
    return stamp;
}

timespec StampClock()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

bool StampMayHide(const FileStamp& stamp, const timespec& takenAt)
{
    if (stamp.Error)
        return false;
    // Taken at 100.0 s, the edge is 99.0 s: a file modified at 99.2 s may hide a later change, one
    // with both times at 98.5 s does not. Times later than takenAt count as hiding too.
    long long edge = Nanoseconds(takenAt) - TickNanoseconds;
    return Nanoseconds(stamp.Modified) >= edge || Nanoseconds(stamp.Changed) >= edge;
}
