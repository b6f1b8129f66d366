// The visible stand-ins for characters that would hide, break or reorder a shown name, and
// the one-line form of the texts the readers and the findings carry.
#include "scan/core/stand_ins.h"

#include "scan/core/deceptive_characters.h"

#include <cstdio>

namespace {

std::string Utf8Of(uint32_t codePoint)
{
    std::string out;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence of at most three bytes at i, with its code
// point; 0 for anything else (every stand-in stands for a character below U+10000).
size_t SequenceAt(const std::string& text, size_t i, uint32_t& codePoint)
{
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t left = text.size() - i;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead < 0xE0 && left >= 2 && IsContinuation(static_cast<unsigned char>(text[i + 1]))) {
        codePoint = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0 && left >= 3 && IsContinuation(static_cast<unsigned char>(text[i + 1])) &&
        IsContinuation(static_cast<unsigned char>(text[i + 2]))) {
        codePoint = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                    (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
        return codePoint >= 0x800 ? 3 : 0;
    }
    return 0;
}

std::string CodeOf(uint32_t codePoint)
{
    char code[16];
    snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(codePoint));
    return code;
}

bool IsC1Control(uint32_t codePoint)
{
    return codePoint >= 0x80 && codePoint <= 0x9F;
}

} // namespace

std::string StandInFor(uint32_t codePoint)
{
    if (codePoint < 0x20)
        return Utf8Of(0x2400 + codePoint);
    if (codePoint == 0x7F)
        return Utf8Of(0x2421);
    if (!IsDeceptiveCharacter(codePoint))
        return "";
    return CodeOf(codePoint);
}

namespace {

bool IsBlank(uint32_t codePoint)
{
    return codePoint == '\t' || codePoint == '\n' || codePoint == '\v' || codePoint == '\f' || codePoint == '\r';
}

std::string OneLineStandIn(uint32_t codePoint)
{
    if (IsBlank(codePoint))
        return " ";
    return IsC1Control(codePoint) ? CodeOf(codePoint) : StandInFor(codePoint);
}

std::string Replaced(const std::string& utf8, bool oneLine)
{
    std::string shown;
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t codePoint = 0;
        size_t length = SequenceAt(utf8, i, codePoint);
        if (length == 0) {
            shown += utf8[i++];
            continue;
        }
        std::string standIn = oneLine ? OneLineStandIn(codePoint) : StandInFor(codePoint);
        if (standIn.empty())
            shown.append(utf8, i, length);
        else
            shown += standIn;
        i += length;
    }
    return shown;
}

} // namespace

std::string WithStandIns(const std::string& utf8)
{
    return Replaced(utf8, false);
}

std::string OneLineText(const std::string& text)
{
    return Replaced(text, true);
}
