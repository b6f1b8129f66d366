// Where a link to a folder outside the audited folder may lead the audit: into another icon
// theme or an icon folder, never into the kernel's own folders.
#include "audit/core/outside_links.h"

#include "audit/core/theme_parents.h"
#include "scan/core/link_target.h"
#include "scan/core/paths.h"

#include <climits>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// As many links as the kernel follows on one path.
constexpr int MostLinks = 40;

bool Below(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return path.size() > 1;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// /proc and /sys hold every process's folders and the kernel's; /dev its devices.
bool InKernelFolder(const std::string& path)
{
    for (const char* folder : {"/proc", "/sys", "/dev"})
        if (path == folder || Below(path, folder))
            return true;
    return false;
}

std::string ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string RealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    std::string out = real ? real : "";
    free(real);
    return out;
}

// The folder the last name of path leads to, taken name by name with every link's text read,
// so that a way through /proc is seen even where the kernel's own links there lead on.
bool ResolveByName(const std::string& path, std::string& resolved)
{
    std::string own = path;
    while (own.size() > 1 && own.back() == '/')
        own.pop_back();
    size_t slash = own.rfind('/');
    std::string current = RealPath(slash == std::string::npos ? "." : slash == 0 ? "/" : own.substr(0, slash));
    resolved = current;
    if (current.empty() || InKernelFolder(current))
        return false;
    std::deque<std::string> names{slash == std::string::npos ? own : own.substr(slash + 1)};
    int links = 0;
    while (!names.empty()) {
        std::string name = std::move(names.front());
        names.pop_front();
        if (name == "..") {
            current = ParentOf(current);
            continue;
        }
        if (name.empty() || name == ".")
            continue;
        std::string next = (current == "/" ? "" : current) + "/" + name;
        resolved = next;
        struct stat st;
        if (InKernelFolder(next) || lstat(next.c_str(), &st) != 0)
            return false;
        if (!S_ISLNK(st.st_mode)) {
            current = next;
            continue;
        }
        std::string text = ReadLinkTextAt(AT_FDCWD, next, static_cast<size_t>(st.st_size));
        if (text.empty() || ++links > MostLinks)
            return false;
        if (text[0] == '/')
            current = "/";
        std::vector<std::string> parts = PathNames(text);
        names.insert(names.begin(), parts.begin(), parts.end());
    }
    resolved = current;
    struct stat st;
    return stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool InIconTheme(const std::string& folder)
{
    for (std::string at = folder;; at = ParentOf(at)) {
        struct stat st;
        if (stat(((at == "/" ? "" : at) + "/index.theme").c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return true;
        if (at == "/")
            return false;
    }
}

bool InIconFolder(const std::string& folder)
{
    // the first of IconFolders is a theme's own parent, which has no place here
    std::vector<std::string> folders = IconFolders("/");
    folders[0] = "/usr/share/icons/";
    for (const std::string& iconFolder : folders) {
        std::string real = RealPath(iconFolder);
        if (!real.empty() && !InKernelFolder(real) && Below(folder, real))
            return true;
    }
    return false;
}

} // namespace

bool MayFollowFolderLink(const std::string& linkPath, std::string& target)
{
    return ResolveByName(linkPath, target) && (InIconTheme(target) || InIconFolder(target));
}
