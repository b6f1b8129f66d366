// What the audit says of index.theme set against GTK 2's own lookup in this process: each
// file GTK drops, or whose parents it does not follow, is an index-error that says so, and
// a file GTK reads in full gives none.
#include "audit/core/finding_detail.h"
#include "audit/core/theme_check.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <string>

namespace {

using namespace std::string_literals;

// The file GTK 2 returns for icon at 16 pixels from theme, with themes in folder; "" for none.
std::string LookedUp(const std::string& folder, const std::string& theme, const std::string& icon)
{
    GtkIconTheme* lookup = gtk_icon_theme_new();
    const gchar* path[] = {folder.c_str()};
    gtk_icon_theme_set_search_path(lookup, path, 1);
    gtk_icon_theme_set_custom_theme(lookup, theme.c_str());
    GtkIconInfo* info = gtk_icon_theme_lookup_icon(lookup, icon.c_str(), 16, GtkIconLookupFlags(0));
    std::string file = info ? gtk_icon_info_get_filename(info) : "";
    if (info)
        gtk_icon_info_free(info);
    g_object_unref(lookup);
    return file;
}

TEST(IndexThemeAsGtk, WhatGtkDropsTheAuditSaysItDrops)
{
    struct Case { const char* name; std::string index; bool found; const char* said; };
    const std::string tail = "\n[16]\nSize=16\nType=Fixed\n";
    const Case cases[] = {
        {"right", "[Icon Theme]\nInherits=parent\nDirectories=16" + tail, true, ""},
        {"number up to a blank", "[Icon Theme]\nInherits=parent\nDirectories=16\n[16]\nSize=16 px\nType=Fixed\n", true, ""},
        {"NUL in a value", "[Icon Theme]\nInherits=parent\nDirectories=16\0junk"s + tail, true, ""},
        {"no Directories", "[Icon Theme]\nInherits=parent\n", false, "GTK 2, GTK 3 and GTK 4 drop the theme, parents and all"},
        {"a stray line", "[Icon Theme]\nInherits=parent\nthis is garbage\nDirectories=16" + tail, false,
         "so GTK 2, GTK 3 and GTK 4 drop the whole theme"},
        {"a group name GLib rejects", "[Icon Theme]\nInherits=parent\nDirectories=16" + tail + "[]\n", false,
         "so GTK 2, GTK 3 and GTK 4 drop the whole theme"},
        {"Directories not UTF-8", "[Icon Theme]\nInherits=parent\nDirectories=16,caf\xe9" + tail, false,
         "is not UTF-8, so GLib gives GTK no Directories"},
        {"Inherits with a bad escape", "[Icon Theme]\nInherits=parent,x\\;y\nDirectories=16" + tail, false,
         "so GLib gives GTK no Inherits and GTK 2, GTK 3 and GTK 4 follow no parent"},
    };
    for (const Case& c : cases) {
        TempTree tree;
        tree.File("parent/index.theme", "[Icon Theme]\nDirectories=16" + tail);
        tree.File("parent/16/from-parent.png", MakePng(16, 16));
        tree.File("t/index.theme", c.index);
        tree.File("t/16/own.png", MakeCheckerPng(16, 1));
        bool found = !LookedUp(tree.Root, "t", "from-parent").empty();
        if (std::string(c.name) != "no Directories")
            found = found && !LookedUp(tree.Root, "t", "own").empty();
        EXPECT_EQ(found, c.found) << c.name;
        CheckFindings findings;
        ASSERT_TRUE(CheckThemeFolder(tree / "t", 2, findings));
        std::string said;
        for (const CheckFinding& finding : findings)
            if (finding.Kind == FindingKind::IndexError)
                said += FindingDetail(finding) + "\n";
        if (*c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
        else
            EXPECT_EQ(said, "") << c.name;
    }
}

} // namespace
