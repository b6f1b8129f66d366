// The folder the window opens on when one is given: glimmerbox [FOLDER].
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The status for a folder argument that cannot be used, as --check has it.
constexpr int FolderArgumentStatus = 2;

// The base folder from the arguments that are not options: empty for none, else the one
// folder made absolute against currentFolder, ending with '/'. Returns 0, or
// FolderArgumentStatus with one line on err for more than one folder or one that cannot
// be read as a folder.
int TakeFolderArgument(const std::vector<std::string>& folders, const std::string& currentFolder,
                       std::string& baseFolder, FILE* err);
