// Filling the icon list: the start-up fill and the rescan of the chosen size folder.
#pragma once

#include <string>

// Shows the entries of the start-up walk; the drop-down is the caller's.
void FillIconList();
// Walks the chosen size folder into App.IconEntries, with the links when LinkToggle is
// pressed.
void ScanChosenSizeFolder();
// Walks the size folder sizeFolder (the file system's own bytes, without a slash) afresh.
void RescanIconList(const std::string& sizeFolder);
// Removes every row and releases the pictures.
void ClearIconList();
