// Paths and link texts written on one line of the audit's output, recoverable exactly.
#pragma once
#include <string>

// Printable UTF-8 passes unchanged. The backslash, control characters (C0, DEL, C1) and
// bytes that are not part of valid UTF-8 become C escapes: \\, \t, \n, \r, and \xHH with
// exactly two upper-case hex digits for every other byte. A character that breaks or
// reorders a line (IsDeceptiveCharacter) becomes \uHHHH, four upper-case hex digits of
// its code point, so that every escaped text is one line that reads as it is.
std::string EscapeBytes(const std::string& bytes);
