// The visible stand-ins for characters that would hide, break or reorder a shown name, and
// the one-line form of every text a reader or a finding carries.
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
// A text a reader or a finding carries (a reason, a library's message, a reference, a value
// read from a file) as one line wherever it is shown or written: a tab, line feed, vertical
// tab, form feed or carriage return as a space, a C1 control (U+0085, the next line, among
// them) as its code, "<U+0085>", every other character above as its stand-in. Every such text
// passes here where it is made, so no reader of a report, a tooltip or a log meets a line
// break inside a field.
std::string OneLineText(const std::string& text);
