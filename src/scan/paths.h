// Path helpers and the file-name extension rule shared by both walkers.
#pragma once
#include <string>

std::string EnsureTrailingSlash(const std::string& path);
std::string ExtensionOf(const std::string& name);
std::string LowerCase(const std::string& text);
// True when one ';'-separated field of extensionList equals ext exactly.
bool ExtensionListHas(const std::string& extensionList, const std::string& ext);
bool IsFolder(const std::string& path);
