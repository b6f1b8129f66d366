// index.theme as the audit reads it, set against GLib's own key-file parser.
#include "index_theme_glib.h"

#include "audit/core/index_theme.h"

#include <glib.h>
#include <vector>

namespace {

// The value read as a list, as GTK reads Directories and Inherits, against GLib's reading.
std::string ListDifference(GKeyFile* file, const char* group, const char* key, const std::string& ours)
{
    gsize count = 0;
    gchar** list = g_key_file_get_string_list(file, group, key, &count, nullptr);
    std::vector<std::string> theirs, elements;
    for (gsize i = 0; list && i < count; ++i)
        if (list[i][0] != '\0')
            theirs.push_back(list[i]);
    bool read = ReadIndexList(ours, elements);
    std::string difference;
    if (read != (list != nullptr))
        difference = std::string("[") + group + "] " + key + " is " + (read ? "" : "not ") + "a list here";
    else if (elements != theirs)
        difference = std::string("[") + group + "] " + key + " is another list here";
    g_strfreev(list);
    return difference;
}

std::string KeyDifference(GKeyFile* file, const ThemeIndex& index, const char* group)
{
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(file, group, &count, nullptr);
    std::string difference;
    for (gsize k = 0; k < count && difference.empty(); ++k) {
        gchar* value = g_key_file_get_value(file, group, keys[k], nullptr);
        const std::string* ours = FindIndexKey(index, group, keys[k]);
        if (!ours)
            difference = std::string("[") + group + "] " + keys[k] + " is GLib's only";
        else if (value && *ours != value)
            difference = std::string("[") + group + "] " + keys[k] + "=" + value + " is " + *ours + " here";
        else
            difference = ListDifference(file, group, keys[k], *ours);
        g_free(value);
    }
    g_strfreev(keys);
    // a key without a locale tag GLib always keeps
    auto ourGroup = index.Groups.find(group);
    for (const auto& key : ourGroup->second)
        if (difference.empty() && key.first.find('[') == std::string::npos &&
            !g_key_file_has_key(file, group, key.first.c_str(), nullptr))
            difference = std::string("[") + group + "] " + key.first + " is not GLib's";
    return difference;
}

std::string GroupDifference(GKeyFile* file, const ThemeIndex& index)
{
    gsize count = 0;
    gchar** groups = g_key_file_get_groups(file, &count);
    std::string difference;
    if (count != index.Groups.size())
        difference =
            std::to_string(count) + " groups in GLib, " + std::to_string(index.Groups.size()) + " here";
    for (gsize g = 0; g < count && difference.empty(); ++g) {
        if (!index.Groups.count(groups[g]))
            difference = std::string("[") + groups[g] + "] is GLib's only";
        else
            difference = KeyDifference(file, index, groups[g]);
    }
    g_strfreev(groups);
    return difference;
}

} // namespace

std::string IndexDifferenceFromGLib(const std::string& text)
{
    ThemeIndex index = ReadThemeIndex(text);
    GKeyFile* file = g_key_file_new();
    g_key_file_set_list_separator(file, ',');   // as GTK reads index.theme
    GError* error = nullptr;
    bool taken = g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, &error);
    std::string difference;
    if (taken && !index.LineErrors.empty())
        difference = "GLib takes it, but here " + index.LineErrors.front();
    else if (!taken && index.LineErrors.empty())
        difference = std::string("GLib rejects it (") + error->message + "), but nothing here";
    else if (taken)
        difference = GroupDifference(file, index);
    if (error)
        g_error_free(error);
    g_key_file_free(file);
    return difference;
}
