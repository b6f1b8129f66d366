// Path helpers and the file-name extension rule shared by both walkers.
#include "scan/core/paths.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Treats paths as plain byte strings cut and joined at '/', and goes to the file system only to
// test or open a folder. CanOpenFolder relies on OpenFolderPath for the opening, and
// AbsoluteFolder on PathNames for the splitting. A file name is matched by passing it through
// ExtensionOf, LowerCase and ExtensionListHas in that order, because the last compares bytes
// exactly.
std::string EnsureTrailingSlash(const std::string& path)
{
    if (!path.empty() && path.back() == '/')
        return path;
    return path + "/";
}

std::string ParentFolderOf(const std::string& folderPath)
{
    // The search starts before the trailing '/', or it would find that one: "/a/b/" is searched
    // from index 3, finds the slash at 2 and gives "/a/". "/" is too short and gives "".
    size_t slash = folderPath.size() < 2 ? std::string::npos : folderPath.rfind('/', folderPath.size() - 2);
    return slash == std::string::npos ? std::string() : folderPath.substr(0, slash + 1);
}

// A folder of any length, as the walk opens it; the empty name is no folder.
bool CanOpenFolder(const std::string& folder)
{
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    int fd = OpenFolderPath(AT_FDCWD, folder, O_RDONLY);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::string AbsoluteFolder(const std::string& currentFolder, const std::string& folder)
{
    // With currentFolder "/a", "b/./c" becomes "/a/b/c/", and an empty folder gives "/a/".
    std::string joined = !folder.empty() && folder[0] == '/' ? folder : currentFolder + "/" + folder;
    std::string absolute = "/";
    for (const std::string& step : PathNames(joined))
        if (step != ".")
            absolute += step + "/";
    return absolute;
}

std::vector<std::string> PathNames(const std::string& path)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}

std::string ExtensionOf(const std::string& name)
{
    size_t i = name.size();
    // the first character is never looked at, so ".png" has no extension
    while (i > 1) {
        --i;
        char c = name[i];
        // Scanning backwards, a space or slash met before a dot ends the search: "a.png copy" has
        // no extension.
        if (c == '/' || c == ' ')
            return "";
        if (c != '.')
            continue;
        char before = name[i - 1];
        if (before == '/' || before == '\\')
            return "";
        size_t end = name.find('"', i + 1);
        return name.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    }
    return "";
}

std::string LowerCase(const std::string& text)
{
    std::string lower(text);
    // tolower is undefined for negative values other than EOF, which a plain char of a non-ASCII
    // name can hold.
    for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool ExtensionListHas(const std::string& extensionList, const std::string& ext)
{
    size_t start = 0;
    for (;;) {
        size_t end = extensionList.find(';', start);
        size_t len = (end == std::string::npos ? extensionList.size() : end) - start;
        // An empty list still has one empty field, so "" matches it; "png;" also matches "",
        // through its last field.
        if (extensionList.compare(start, len, ext) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int OpenFolderPath(int baseFd, const std::string& path, int flags)
{
    flags |= O_DIRECTORY | O_CLOEXEC;
    // PATH_MAX counts the terminating null, hence the strict comparison.
    if (path.size() < PATH_MAX)
        return openat(baseFd, path.empty() ? "." : path.c_str(), flags);
    int fd = baseFd;
    for (size_t start = 0; start < path.size();) {
        // each piece ends just after the last '/' that keeps it shorter than PATH_MAX
        size_t end = path.size();
        if (end - start >= PATH_MAX) {
            size_t slash = path.rfind('/', start + PATH_MAX - 2);
            // With no slash within reach the piece is empty, and the open fails below.
            end = slash == std::string::npos || slash < start ? start : slash + 1;
        }
        int next = end > start ? openat(fd, path.substr(start, end - start).c_str(), flags) : -1;
        // baseFd belongs to the caller; only descriptors opened here are closed, each once the
        // next piece has been tried from it.
        if (fd != baseFd)
            close(fd);
        if (next < 0)
            return -1;
        fd = next;
        start = end;
    }
    return fd;
}
