// The parents a theme inherits from: where lookup finds them, which are missing, and loops.
#include "audit/core/theme_parents.h"

#include "audit/core/index_theme.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <sys/stat.h>

namespace {

// Lookup follows parents of parents; a chain longer than this is a loop in all but name.
constexpr size_t ParentDepthLimit = 64;

std::string WithSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

std::string ParentFolderOf(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

// The theme's folder as the file system knows it, to tell one theme from another.
std::string RealFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
    return realpath(folder.c_str(), resolved) ? WithSlash(resolved) : folder;
}

// The folder of the first theme named name in folders, "" when none holds one.
std::string FindTheme(const std::string& name, const std::vector<std::string>& folders)
{
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return std::string();
    for (const std::string& folder : folders) {
        struct stat st;
        if (stat((folder + name + "/index.theme").c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return folder + name + "/";
    }
    return std::string();
}

std::vector<std::string> InheritsOf(const std::string& themeFolder)
{
    std::string text;
    if (!ReadIndexFile(themeFolder + "index.theme", text))
        return {};
    ThemeIndex index = ReadThemeIndex(text);
    const std::string* inherits = FindIndexKey(index, "Icon Theme", "Inherits");
    return inherits ? IndexList(*inherits) : std::vector<std::string>();
}

struct LoopSearch {
    const std::vector<std::string>& Folders;
    std::string Start;                       // the real folder of the theme looked at
    std::set<std::string> Finished;          // real folders whose parents lead nowhere back
    std::vector<std::string> Names;          // the chain of names down to here
};

// Depth first along the parents; true, with search.Names the loop, once the chain comes
// back to the start.
bool LeadsBack(LoopSearch& search, const std::vector<std::string>& inherits)
{
    if (search.Names.size() > ParentDepthLimit)
        return false;
    for (const std::string& name : inherits) {
        std::string found = FindTheme(name, search.Folders);
        if (found.empty())
            continue;
        std::string real = RealFolder(found);
        search.Names.push_back(name);
        if (real == search.Start)
            return true;
        if (search.Finished.insert(real).second && LeadsBack(search, InheritsOf(found)))
            return true;
        search.Names.pop_back();
    }
    return false;
}

std::string ThemeNameOf(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<std::string> IconFolders(const std::string& themeFolder)
{
    std::vector<std::string> folders{ParentFolderOf(themeFolder)};
    std::string home = Environment("HOME");
    if (!home.empty())
        folders.push_back(WithSlash(home) + ".icons/");
    std::string dataHome = Environment("XDG_DATA_HOME");
    if (dataHome.empty() && !home.empty())
        dataHome = WithSlash(home) + ".local/share";
    if (!dataHome.empty())
        folders.push_back(WithSlash(dataHome) + "icons/");
    std::string dataDirs = Environment("XDG_DATA_DIRS");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share/:/usr/share/";
    for (size_t start = 0; start <= dataDirs.size();) {
        size_t colon = dataDirs.find(':', start);
        if (colon == std::string::npos)
            colon = dataDirs.size();
        if (colon > start)
            folders.push_back(WithSlash(dataDirs.substr(start, colon - start)) + "icons/");
        start = colon + 1;
    }
    folders.push_back("/usr/share/pixmaps/");
    return folders;
}

std::vector<std::string> MissingParents(const std::string& folder, const std::vector<std::string>& inherits,
                                        const std::vector<std::string>& folders)
{
    std::vector<std::string> details;
    for (const std::string& name : inherits)
        if (FindTheme(name, folders).empty())
            details.push_back(name);
    LoopSearch search{folders, RealFolder(folder), {}, {ThemeNameOf(folder)}};
    if (LeadsBack(search, inherits)) {
        std::string loop = "loop: ";
        for (size_t i = 0; i < search.Names.size(); ++i)
            loop += (i == 0 ? "" : ", ") + search.Names[i];
        details.push_back(loop);
    }
    return details;
}
