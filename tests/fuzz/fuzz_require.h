// What the fuzz targets require of every result: a failed requirement aborts, which
// libFuzzer reports with the input that caused it.
#pragma once
#include <cstdlib>
#include <string>

inline void Require(bool holds)
{
    if (!holds)
        abort();
}

// A text a reader or a finding carries is one line in any reader of a report, a tooltip or
// a log: no C0 control (a tab and a line feed among them), no DEL, no C1 control (U+0085,
// the next line, among them), no line or paragraph separator (U+2028, U+2029).
inline bool IsOneLine(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        unsigned char third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        if (byte < 0x20 || byte == 0x7f)
            return false;
        if (byte == 0xc2 && next >= 0x80 && next <= 0x9f)
            return false;
        if (byte == 0xe2 && next == 0x80 && (third == 0xa8 || third == 0xa9))
            return false;
    }
    return true;
}

inline void RequireOneLine(const std::string& text)
{
    Require(!text.empty() && IsOneLine(text));
}
