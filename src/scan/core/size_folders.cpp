// The folder walker behind the size drop-down, and how a size is picked by its text.
#include "scan/core/size_folders.h"

#include "scan/core/paths.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool IsOwnFolder(const std::string& folder, const dirent* entry)
{
    // A symbolic link is listed as DT_LNK, so it is turned down here without a status call.
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat st;
    // lstat looks at the entry itself, so links stay excluded on file systems that report no type.
    // The name is appended directly, so folder must end with '/'.
    return lstat((folder + entry->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void ScanSizeFolders(const std::string& folder, std::vector<std::string>& names,
                     const std::string& extensionList)
{
    std::string start = EnsureTrailingSlash(folder);
    DIR* dir = opendir(start.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !IsOwnFolder(start, entry))
            continue;
        // With the default list "", "48x48" is taken and "icons.d" is not.
        if (ExtensionListHas(extensionList, LowerCase(ExtensionOf(name))))
            names.push_back(name);
    }
    closedir(dir);
}

int SizeEntryIndex(const std::vector<std::string>& items, const std::string& text)
{
    if (items.empty())
        return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text)
            return static_cast<int>(i);
    // A text that matches nothing falls back to the first item.
    return 0;
}

std::string WithoutTrailingSlashes(const std::string& text)
{
    // "48x48//" ends at index 4 and gives "48x48"; a text of slashes alone gives "".
    size_t end = text.find_last_not_of('/');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}
