// Conversions between the program's byte strings and the UTF-8 that widgets take.
#pragma once
#include <string>

// A fixed program text (one byte a character, ISO-8859-15) as UTF-8; the bytes unchanged
// when the conversion fails.
std::string ProgramTextToUtf8(const std::string& text);
// A name or path of the file system, as the user should see it: GLib's display name
// (never fails, invalid bytes become U+FFFD) with control characters drawn as their
// visible symbols, so a newline or a tab in a name stays readable on one line.
std::string ShownText(const std::string& bytes);
