// How names of the file system are shown in the widgets.
#include "app/widgets/widget_text.h"

#include <gtest/gtest.h>
#include <glib.h>

TEST(ShownText, EveryCharacterThatWouldDeceiveIsShownVisibly)
{
    struct Case { const char* raw; const char* shown; } cases[] = {
        {"accept.png", "accept.png"},
        {"日本語.png", "日本語.png"},
        {"new\nline.png", "new\u240Aline.png"},
        {"del\x7f.png", "del\u2421.png"},
        {"bad\xFF.png", "bad\uFFFD.png"},
        // shown as e-xgnp.live without its stand-in
        {"e-x\u202Eevil.png", "e-x<U+202E>evil.png"},
        // shown as k-zwj.png
        {"k-zw\u200Bj.png", "k-zw<U+200B>j.png"},
        {"\uFEFFbom.png", "<U+FEFF>bom.png"},
        // broken over two lines
        {"two\u2028lines\u2029.png", "two<U+2028>lines<U+2029>.png"},
        {"\u2067isolated\u2069.png", "<U+2067>isolated<U+2069>.png"},
        {"mark\u061C\u200E\u200F.png", "mark<U+061C><U+200E><U+200F>.png"},
        // a stand-in next to bytes that are no UTF-8
        {"\xFF\u202E\xFE", "\uFFFD<U+202E>\uFFFD"},
        {"/icons/\u202Dx/", "/icons/<U+202D>x/"},
    };
    for (const Case& c : cases) {
        std::string shown = ShownText(c.raw);
        EXPECT_EQ(shown, c.shown) << c.shown;
        EXPECT_TRUE(g_utf8_validate(shown.c_str(), static_cast<gssize>(shown.size()), nullptr)) << c.shown;
    }
}
