// A link that an archive tool or a checkout saved as a small text file of its target.
#pragma once
#include <cstddef>
#include <string>

// Links to icons are short; a longer text is something else.
constexpr size_t LinkTextLimit = 1024;

// Whether bytes are nothing but a relative path to a picture (.png, .svg or .xpm), with at
// most one line end after it; target receives the path.
bool IsLinkSavedAsText(const unsigned char* bytes, size_t size, std::string& target);
