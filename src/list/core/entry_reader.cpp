// Reads one icon entry for its row: the picture, the file's stamp and the link status.
#include "list/core/entry_reader.h"

#include "list/core/decode_pool.h"
#include "list/core/entry_stamps.h"
#include "scan/core/link_target.h"
#include "scan/core/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// own: the entry's status, its link not followed
void ReadLinkStatus(int folderFd, const std::string& name, const FileStamp& own, DecodedEntry& result)
{
    if (own.Error || !S_ISLNK(own.Mode))
        return;
    result.IsLink = true;
    result.LinkTarget = ReadLinkTextAt(folderFd, name, static_cast<size_t>(own.Size));
}

} // namespace

void ReadIconEntry(const IconEntry& entry, bool linkStep, DecodedEntry& result, size_t keepLimit,
                   EntryStamp* stamp)
{
    errno = 0;
    int folderFd = OpenFolderPath(AT_FDCWD, entry.FolderPath, O_PATH);
    if (folderFd < 0) {
        if (stamp)
            *stamp = UnreachableEntryStamp(errno);
        return;
    }
    // the stamp is of the entry before any of its bytes are read; the link status comes
    // from the same look at it
    FileStamp own;
    if (stamp) {
        *stamp = StampEntryAt(folderFd, entry.FileName.c_str());
        own = stamp->Own;
    } else if (linkStep) {
        own = StampAt(folderFd, entry.FileName.c_str(), false);
    }
    DecodePngFileAt(folderFd, entry.FileName, result.Image, result.ReadStamp, keepLimit);
    if (linkStep)
        ReadLinkStatus(folderFd, entry.FileName, own, result);
    close(folderFd);
}

void ReadIconPicture(const IconEntry& entry, const PngReadRequest& request, DecodedEntry& result)
{
    int folderFd = OpenFolderPath(AT_FDCWD, entry.FolderPath, O_PATH);
    if (folderFd < 0)
        return;
    ReadPngFileAt(folderFd, entry.FileName, request, result.Image, result.ReadStamp);
    close(folderFd);
}
