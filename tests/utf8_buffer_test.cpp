// The program-text to UTF-8 block.
#include "app/core/app_state.h"
#include "app/core/utf8_buffer.h"

#include <cstring>
#include <gtest/gtest.h>

// Converts three strings in turn and checks the text of each, and that App.Utf8Buffer holds the
// block until its release and is null afterwards.
TEST(ToUtf8Buffer, ConvertsEachByteAsLatin1)
{
    char* ascii = ToUtf8Buffer("Find next item");
    EXPECT_EQ(App.Utf8Buffer, ascii);
    EXPECT_EQ(strlen(ascii) + 1, 15u);
    EXPECT_STREQ(ascii, "Find next item");
    ReleaseUtf8Buffer(ascii);
    EXPECT_EQ(App.Utf8Buffer, nullptr) << "no address of a released block is kept";

    char* accented = ToUtf8Buffer("caf\xe9!");
    // Latin-1 byte E9 is U+00E9, which takes two bytes in UTF-8.
    EXPECT_STREQ(accented, "caf\xc3\xa9!");
    ReleaseUtf8Buffer(accented);

    char* empty = ToUtf8Buffer("");
    EXPECT_STREQ(empty, "");
    ReleaseUtf8Buffer(empty);
    EXPECT_EQ(App.Utf8Buffer, nullptr);
}
