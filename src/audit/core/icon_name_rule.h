// Which icon file names lookup and the icon cache generator cannot take.
#pragma once
#include <string>

// What is wrong with an icon file's name, "; " between reasons; "" when nothing is: a
// character outside ASCII letters, digits and -_.+@, a leading or trailing space, an
// extension in upper case.
std::string BadNameReason(const std::string& name);
// The icon name lookup knows the file by: the name without ".png", ".svg" or ".xpm";
// "" for a name lookup does not take as an icon.
std::string IconNameOf(const std::string& fileName);
