// The folder the window opens on when one is given: glimmerbox [FOLDER].
#include "app/core/folder_argument.h"

#include "audit/core/path_escape.h"
#include "scan/core/paths.h"

#include <cerrno>
#include <cstring>

// Checks the number of folders, then whether the one given can be opened, and only then makes it
// absolute. baseFolder is cleared first, so it is empty after every failure as well as when no
// folder was given.
int TakeFolderArgument(const std::vector<std::string>& folders, const std::string& currentFolder,
                       std::string& baseFolder, FILE* err)
{
    baseFolder.clear();
    if (folders.empty())
        return 0;
    if (folders.size() > 1) {
        fprintf(err, "glimmerbox: the window shows one FOLDER; --check takes more\n");
        return FolderArgumentStatus;
    }
    if (!CanOpenFolder(folders[0])) {
        fprintf(err, "glimmerbox: cannot read folder %s: %s\n", EscapeBytes(folders[0]).c_str(), strerror(errno));
        return FolderArgumentStatus;
    }
    baseFolder = AbsoluteFolder(currentFolder, folders[0]);
    return 0;
}
