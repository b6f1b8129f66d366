// index.theme as the audit reads it, set against GLib's own key-file parser.
#pragma once
#include <string>

// Where ReadThemeIndex and g_key_file_load_from_data disagree on text; "" when they do not:
// whether the file is taken at all, and for one that is taken its groups, the value of
// every key GLib keeps, and each value read as a list the way GTK reads Directories.
std::string IndexDifferenceFromGLib(const std::string& text);
