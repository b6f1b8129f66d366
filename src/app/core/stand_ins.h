// The visible stand-ins for characters that would hide, break or reorder a shown name.
#pragma once
#include <cstdint>
#include <string>

// What the list draws in place of a character: a control character as its control
// picture (U+2400 + c, U+2421 for DEL); a bidirectional control, a zero-width or other
// invisible format character, or a line or paragraph separator as its code, "<U+202E>".
// Empty for every other character, which is drawn as itself.
std::string StandInFor(uint32_t codePoint);
// The text with each such character replaced by its stand-in. Bytes that do not form a
// UTF-8 sequence are kept as they are.
std::string WithStandIns(const std::string& utf8);
