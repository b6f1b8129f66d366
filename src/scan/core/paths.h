// Path helpers and the file-name extension rule shared by both walkers.
#pragma once
#include <string>
#include <vector>

std::string EnsureTrailingSlash(const std::string& path);
// The folder that holds a folder path ending with '/', with its '/'; "" for one of no parent.
std::string ParentFolderOf(const std::string& folderPath);
std::string ExtensionOf(const std::string& name);
std::string LowerCase(const std::string& text);
// True when one ';'-separated field of extensionList equals ext exactly.
bool ExtensionListHas(const std::string& extensionList, const std::string& ext);
bool IsFolder(const std::string& path);
// Whether folder opens as a folder; false with errno set when it does not.
bool CanOpenFolder(const std::string& folder);
// folder made absolute against currentFolder, with "." and empty steps left out and a
// trailing '/'. ".." stays: after a symbolic link it need not lead back where it came from.
std::string AbsoluteFolder(const std::string& currentFolder, const std::string& folder);
// The names between the slashes of a path, in order; empty ones (from "//" or an end
// slash) left out, "." and ".." kept.
std::vector<std::string> PathNames(const std::string& path);
// Opens the folder at path, relative to baseFd (AT_FDCWD for the working folder), with
// openat's flags plus O_DIRECTORY. A path of any length is opened in pieces shorter than
// PATH_MAX, each relative to the one before. Returns the descriptor, or -1.
int OpenFolderPath(int baseFd, const std::string& path, int flags);
