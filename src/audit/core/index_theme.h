// An index.theme read as GLib's key-file parser reads it for icon lookup: groups and keys,
// and the lines it rejects.
#pragma once
#include <map>
#include <string>
#include <vector>

// a key's value as GLib keeps it: as written, its leading blanks taken off, its trailing
// ones kept, ending at a NUL
using IndexGroup = std::map<std::string, std::string>;

struct ThemeIndex {
    // the groups by name; a group written twice is one group, a key written twice keeps
    // the later value, as in GLib's key files
    std::map<std::string, IndexGroup> Groups;
    // one line for each line GLib rejects ("line 3: ..."); GLib then loads nothing of the
    // file, so GTK drops the theme
    std::vector<std::string> LineErrors;
};

// Reads the text of an index.theme. A key whose locale tag GLib skips ("Name[de]") is a
// key of its own name.
ThemeIndex ReadThemeIndex(std::string text);
// The key's value, or nullptr when the group or the key is missing.
const std::string* FindIndexKey(const ThemeIndex& index, const std::string& group, const std::string& key);
// A list value as GTK reads Directories and Inherits with GLib: split at ',', "\," a comma
// inside an element, \s \t \n \r \\ unescaped, empty elements dropped. False (and no
// elements) where GLib gives none: a value that is not UTF-8 or holds another escape.
bool ReadIndexList(const std::string& value, std::vector<std::string>& elements);
// Larger index files are read this far only: the rest could only be held whole.
constexpr size_t IndexFileLimit = 64u << 20;
// Reads the file index.theme of the folder folderFd, up to IndexFileLimit bytes (size
// receives the whole file's size); false with errno set when it cannot be opened or read.
bool ReadIndexFileAt(int folderFd, std::string& text, size_t& size);
// The same for the file at path.
bool ReadIndexFile(const std::string& path, std::string& text);
// The line error of a file cut at IndexFileLimit, which ReadThemeIndex cannot tell; the
// text is cut back to its last whole line.
std::string CutIndexError(std::string& text, size_t size);
