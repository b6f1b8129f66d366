// Reads one icon entry for its row: the picture, the file's identity and the link status.
#include "list/core/entry_reader.h"

#include "list/core/decode_pool.h"
#include "scan/core/link_target.h"
#include "scan/core/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void ReadLinkStatus(int folderFd, const std::string& name, DecodedEntry& result)
{
    struct stat st;
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return;
    result.IsLink = true;
    result.LinkTarget = ReadLinkTextAt(folderFd, name, static_cast<size_t>(st.st_size));
}

} // namespace

void ReadIconEntry(const IconEntry& entry, bool linkStep, DecodedEntry& result, size_t keepLimit)
{
    int folderFd = OpenFolderPath(AT_FDCWD, entry.FolderPath, O_PATH);
    if (folderFd < 0)
        return;
    DecodePngFileAt(folderFd, entry.FileName, result.Image, result.Identity, keepLimit);
    if (linkStep)
        ReadLinkStatus(folderFd, entry.FileName, result);
    close(folderFd);
}

void ReadIconPicture(const IconEntry& entry, const PngReadRequest& request, DecodedEntry& result)
{
    int folderFd = OpenFolderPath(AT_FDCWD, entry.FolderPath, O_PATH);
    if (folderFd < 0)
        return;
    ReadPngFileAt(folderFd, entry.FileName, request, result.Image, result.Identity);
    close(folderFd);
}
