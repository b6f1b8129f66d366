// Reads one icon entry for its row: the picture, the file's identity and the link status.
#include "list/core/entry_reader.h"

#include "list/core/decode_pool.h"
#include "scan/core/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// readlinkat gives the target's exact bytes; the link's size is only a first guess, since
// some file systems report 0.
std::string ReadLinkTarget(int folderFd, const std::string& name, size_t sizeGuess)
{
    std::string target(sizeGuess + 1, '\0');
    for (;;) {
        ssize_t length = readlinkat(folderFd, name.c_str(), &target[0], target.size());
        if (length < 0)
            return std::string();
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

void ReadLinkStatus(int folderFd, const std::string& name, DecodedEntry& result)
{
    struct stat st;
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return;
    result.IsLink = true;
    result.LinkTarget = ReadLinkTarget(folderFd, name, static_cast<size_t>(st.st_size));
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
