// An index.theme read as icon lookup reads it: a key file of groups and keys.
#pragma once
#include <map>
#include <string>
#include <vector>

// a key's value, unescaped, its leading and trailing blanks taken off
using IndexGroup = std::map<std::string, std::string>;

struct ThemeIndex {
    // the groups by name; a group written twice is one group, a key written twice keeps
    // the later value, as in GLib's key files
    std::map<std::string, IndexGroup> Groups;
};

// Reads the text of an index.theme. Lines that are neither a group, a key nor a comment
// are passed over, as lookup passes over them.
ThemeIndex ReadThemeIndex(const std::string& text);
// The key's value, or nullptr when the group or the key is missing.
const std::string* FindIndexKey(const ThemeIndex& index, const std::string& group, const std::string& key);
// A list value split at ',' as lookup splits Directories and Inherits; "\," is a comma
// inside an element, and empty elements are dropped.
std::vector<std::string> IndexList(const std::string& value);
// Reads the file at path, up to IndexFileLimit bytes; false with errno set when it cannot
// be opened or read.
constexpr size_t IndexFileLimit = 4u << 20;
bool ReadIndexFile(const std::string& path, std::string& text);
