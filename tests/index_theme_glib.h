// index.theme as the audit reads it, set against GLib's own key-file parser.
#pragma once
#include <string>

// Where ReadThemeIndex and g_key_file_load_from_data disagree on text; "" when they do not:
// whether the file is taken at all, and for one that is taken its groups and the value of
// every key GLib keeps (those without a '\' compared byte for byte).
std::string IndexDifferenceFromGLib(const std::string& text);
