// The rule that picks the characters of a name to draw as visible stand-ins.
#include "scan/core/stand_ins.h"

#include <gtest/gtest.h>

TEST(StandInFor, ControlsAndCharactersThatDeceiveButNotTheirNeighbours)
{
    struct Case { uint32_t codePoint; const char* standIn; } cases[] = {
        {0x00, "\u2400"}, {0x0A, "\u240A"}, {0x1F, "\u241F"}, {0x7F, "\u2421"},
        {0x20, ""}, {'a', ""}, {0x7E, ""}, {0x80, ""}, {0xE9, ""},
        {0x061B, ""}, {0x061C, "<U+061C>"}, {0x061D, ""},
        {0x200A, ""}, {0x200B, "<U+200B>"}, {0x200C, "<U+200C>"}, {0x200D, "<U+200D>"},
        {0x200E, "<U+200E>"}, {0x200F, "<U+200F>"}, {0x2010, ""},
        {0x2027, ""}, {0x2028, "<U+2028>"}, {0x2029, "<U+2029>"},
        {0x202A, "<U+202A>"}, {0x202C, "<U+202C>"}, {0x202E, "<U+202E>"}, {0x202F, ""},
        {0x205F, ""}, {0x2060, "<U+2060>"}, {0x2061, ""},
        {0x2065, ""}, {0x2066, "<U+2066>"}, {0x2069, "<U+2069>"}, {0x206A, ""},
        {0x2400, ""}, {0xFEFE, ""}, {0xFEFF, "<U+FEFF>"}, {0xFFFD, ""}, {0x1F600, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandInFor(c.codePoint), c.standIn) << std::hex << c.codePoint;
}

TEST(WithStandIns, ReplacesOnlyWholeSequencesOfThoseCharacters)
{
    struct Case { std::string text; std::string shown; } cases[] = {
        {"", ""},
        {"go-top.png", "go-top.png"},
        {"tab\there", "tab\u2409here"},
        {"\u202E", "<U+202E>"},
        {"a\u200B\u200Bb", "a<U+200B><U+200B>b"},
        {"日本\u2066語\u2069", "日本<U+2066>語<U+2069>"},
        {"<U+202E>", "<U+202E>"},
        {"\U0001F600\u200D\U0001F600", "\U0001F600<U+200D>\U0001F600"},
        // not UTF-8: the bytes stay, also a sequence cut off before its end
        {"\xE2\x80", "\xE2\x80"},
        {"\xE2\x80\xAEx\xE2\x80", "<U+202E>x\xE2\x80"},
        {"\xFF\xFE", "\xFF\xFE"},
        {"\xC0\x8A", "\xC0\x8A"},            // an overlong newline is no newline
        {"\xE0\x80\x8A", "\xE0\x80\x8A"},
        {std::string("a\0b", 3), std::string("a\u2400b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithStandIns(c.text), c.shown) << c.shown;
}

TEST(OneLineText, BreaksAreSpacesAndEveryOtherHiddenCharacterVisible)
{
    struct Case { std::string text; std::string line; } cases[] = {
        {"a picture of type image/\n\npng", "a picture of type image/  png"},
        {"tab\there\r\n", "tab here  "},
        {"\v\f", "  "},
        {"bell\a", "bell\u2407"},
        {"del\x7f", "del\u2421"},
        {"next\u0085line", "next<U+0085>line"},
        {"c1\u0080\u009f", "c1<U+0080><U+009F>"},
        {"\u2028\u2029", "<U+2028><U+2029>"},
        {"\u202Eevil", "<U+202E>evil"},
        {"caf\xC3\xA9 \xE9", "caf\xC3\xA9 \xE9"},   // a letter stays, a byte that is not UTF-8 too
        {std::string("a\0b", 3), "a\u2400b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OneLineText(c.text), c.line) << c.line;
}
