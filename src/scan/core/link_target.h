// Link targets: the file a link names, its own text, and the file part the search looks for.
#pragma once
#include <cstddef>
#include <string>

// Everything after the last '/', or the whole text.
std::string FilePartOf(const std::string& path);
// The file a link names, resolved lexically against the link's folder: ".." steps up,
// "." and empty steps vanish, an absolute target stays absolute.
std::string ResolveLinkTarget(const std::string& linkFolder, const std::string& target);
// A link's own text, exact to the byte, read relative to folderFd (AT_FDCWD: the working
// folder); "" when it cannot be read. sizeGuess, lstat's size, is only a first guess, since
// some file systems report 0.
std::string ReadLinkTextAt(int folderFd, const std::string& name, size_t sizeGuess);
