// Conversions between the program's byte strings and the UTF-8 that widgets take.
#pragma once
#include <string>

// A fixed program text (one byte a character, ISO-8859-15) as UTF-8; the bytes unchanged
// when the conversion fails.
std::string ProgramTextToUtf8(const std::string& text);
// A name or path of the file system, as the user should see it: GLib's display name
// (never fails, invalid bytes become U+FFFD) with the visible stand-ins of WithStandIns,
// so a newline, a right-to-left override or a zero-width space in a name can be seen and
// the name stays on one line in its own order.
std::string ShownText(const std::string& bytes);
// A path handed to another program as text (the clipboard, a drop): the path itself when it
// is UTF-8, else its display form, as text has to be UTF-8.
std::string PathAsText(const std::string& path);
