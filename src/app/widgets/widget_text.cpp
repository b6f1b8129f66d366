// Conversions between the program's byte strings and the UTF-8 that widgets take.
#include "app/widgets/widget_text.h"

#include "scan/core/stand_ins.h"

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

std::string ShownText(const std::string& bytes)
{
    gchar* display = g_filename_display_name(bytes.c_str());
    std::string shown = WithStandIns(display);
    g_free(display);
    return shown;
}

std::string PathAsText(const std::string& path)
{
    if (g_utf8_validate(path.c_str(), static_cast<gssize>(path.size()), nullptr))
        return path;
    gchar* shown = g_filename_display_name(path.c_str());
    std::string text = shown;
    g_free(shown);
    return text;
}
