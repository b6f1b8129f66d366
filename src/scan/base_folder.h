// The folder chooser that picks another base folder.
#pragma once
#include <string>

// Shows the chosen folder in the path entry; the list and the drop-down are left to the
// caller. Returns the base folder to keep: the chosen one, or current when nothing new was chosen.
std::string ChooseBaseFolder(const std::string& current);
