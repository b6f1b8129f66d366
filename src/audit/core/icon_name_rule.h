// Which icon file names lookup and the icon cache generator cannot take.
#pragma once
#include <string>
#include <string_view>

// What is wrong with an icon file's name, "; " between reasons; "" when nothing is: a
// byte outside printable ASCII or a space, with which gtk-update-icon-cache writes no
// cache for the theme, or an extension in upper case, which lookup never asks for.
std::string BadNameReason(const std::string& name);
// The icon name lookup knows the file by: the name without ".png", ".svg" or ".xpm";
// "" for a name lookup does not take as an icon.
std::string IconNameOf(const std::string& fileName);
// The same name as a view into fileName, without a copy.
std::string_view IconNameIn(const std::string& fileName);
