// The base folder's size folders in the drop-down's order with their shown texts, found on
// a worker from the start-up on, while the window is built and its timer runs.
#pragma once
#include <string>
#include <vector>

// Starts finding them for baseFolder; what was found ahead before is dropped.
void FindSizeFoldersAhead(const std::string& baseFolder);
// The names and texts found ahead for baseFolder, waited for while the worker still reads;
// found here and now for any other folder, or when no worker could be started. Either way
// nothing stays found ahead.
void TakeSizeFolders(const std::string& baseFolder, std::vector<std::string>& names,
                     std::vector<std::string>& texts);
// Drops what is found ahead; a worker still reading ends on its own.
void DropSizeFoldersAhead();
