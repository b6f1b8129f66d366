// Link targets: the file a link names, and the file part the search looks for.
#pragma once
#include <string>

// Everything after the last '/', or the whole text.
std::string FilePartOf(const std::string& path);
// The file a link names, resolved lexically against the link's folder: ".." steps up,
// "." and empty steps vanish, an absolute target stays absolute.
std::string ResolveLinkTarget(const std::string& linkFolder, const std::string& target);
