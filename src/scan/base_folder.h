// The folder chooser that picks another base folder.
#pragma once
#include <string>

// Returns the base folder to keep: the chosen one, or current when nothing new was chosen.
std::string ChooseBaseFolder(const std::string& current);
