// Paths and link texts written on one line of the audit's output, recoverable exactly.
#include "audit/core/path_escape.h"

#include "scan/core/deceptive_characters.h"

#include <cstdio>

namespace {

void AppendHexEscape(std::string& out, unsigned char byte)
{
    static const char Digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += Digits[byte >> 4];
    out += Digits[byte & 15];
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at text[at], with its code point; 0 when the
// bytes there form none. Overlong forms, surrogates and code points above U+10FFFF are
// not valid.
size_t SequenceAt(const std::string& text, size_t at, unsigned long& code)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(next))
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    static const unsigned long Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsControl(unsigned long code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

} // namespace

std::string EscapeBytes(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        unsigned char byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '\\') {
            out += "\\\\";
            ++at;
            continue;
        }
        unsigned long code = 0;
        size_t length = SequenceAt(bytes, at, code);
        if (length > 0 && !IsControl(code)) {
            if (IsDeceptiveCharacter(static_cast<uint32_t>(code))) {
                char escape[16];
                snprintf(escape, sizeof escape, "\\u%04lX", code);
                out += escape;
            } else {
                out.append(bytes, at, length);
            }
            at += length;
            continue;
        }
        if (byte == '\t')
            out += "\\t";
        else if (byte == '\n')
            out += "\\n";
        else if (byte == '\r')
            out += "\\r";
        else
            AppendHexEscape(out, byte);
        ++at;
    }
    return out;
}
