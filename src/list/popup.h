// The icon list's popup menu and what its items do: copy the path, jump to a link's target.
#pragma once
#include <string>

// At the pointer, for the right click.
void ShowIconPopup();
// Below the selected row, for the Menu key and Shift+F10.
void ShowIconPopupAtRow();
// False when no row is selected, so nothing was copied.
bool CopyIconPath();
// A file's path (the file system's bytes) on the clipboard, kept after the program ends.
void PutPathOnClipboard(const std::string& path);
void GoToLinkTarget();
