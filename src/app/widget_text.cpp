// Conversions between the program's byte strings and the UTF-8 that widgets take.
#include "app/widget_text.h"

#include "app/stand_ins.h"

#include <glib.h>

std::string ProgramTextToUtf8(const std::string& text)
{
    gchar* utf8 = g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-8", "ISO-8859-15",
                            nullptr, nullptr, nullptr);
    if (!utf8)
        return text;
    std::string result(utf8);
    g_free(utf8);
    return result;
}

// The bytes C3 A9 show the path: 0xC3 >> 5 is 6, so two bytes are read and become the single byte
// 0xE9. A byte that can't start a character is dropped, and a sequence cut off by the end gives
// one question mark.
std::string Utf8ToProgramText(const std::string& utf8)
{
    std::string text;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0) {
            ++i;
            continue;
        }
        if (i + length > utf8.size()) {
            text += '?';
            break;
        }
        gunichar c = g_utf8_get_char_validated(utf8.data() + i, static_cast<gssize>(length));
        // An invalid sequence comes back as a very large value, so it becomes a question mark too.
        text += (c <= 0xFF) ? static_cast<char>(c) : '?';
        i += length;
    }
    return text;
}

// For display only: bytes that aren't valid text are replaced, so the result may no longer name
// the file.
std::string ShownText(const std::string& bytes)
{
    gchar* display = g_filename_display_name(bytes.c_str());
    std::string shown = WithStandIns(display);
    g_free(display);
    return shown;
}
