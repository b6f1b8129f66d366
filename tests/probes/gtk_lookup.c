/* Asks GTK 2, 3 or 4 which file its icon lookup returns: glimmer_gtkN_lookup FOLDER THEME SCALE
   reads lines "SIZE NAME" and prints one line each, the file's path or an empty line. FOLDER is
   the search path, its folders joined by ':', in the order they are searched for themes. With
   "has" for SCALE, each line is "yes" or empty, as gtk_icon_theme_has_icon answers for NAME. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char* ReturnedFile(GtkIconTheme* theme, const char* name, int size, int scale)
{
#if GTK_MAJOR_VERSION >= 4
    if (!gtk_icon_theme_has_icon(theme, name))
        return g_strdup("");
    GtkIconPaintable* icon =
        gtk_icon_theme_lookup_icon(theme, name, NULL, size, scale, GTK_TEXT_DIR_NONE, 0);
    GFile* file = icon ? gtk_icon_paintable_get_file(icon) : NULL;
    char* path = file ? g_file_get_path(file) : NULL;
    if (file)
        g_object_unref(file);
    if (icon)
        g_object_unref(icon);
    return path ? path : g_strdup("");
#else
#if GTK_MAJOR_VERSION >= 3
    GtkIconInfo* info = gtk_icon_theme_lookup_icon_for_scale(theme, name, size, scale, 0);
#else
    (void)scale;
    GtkIconInfo* info = gtk_icon_theme_lookup_icon(theme, name, size, 0);
#endif
    const char* file = info ? gtk_icon_info_get_filename(info) : NULL;
    char* path = g_strdup(file ? file : "");
    if (info)
#if GTK_MAJOR_VERSION >= 3
        g_object_unref(info);
#else
        gtk_icon_info_free(info);
#endif
    return path;
#endif
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s FOLDER THEME SCALE < lines of SIZE NAME\n", argv[0]);
        return 2;
    }
#if GTK_MAJOR_VERSION >= 4
    /* GTK 4 registers its own resources, the fallback themes among them, in gtk_init */
    if (!gtk_init_check()) {
        fprintf(stderr, "%s: cannot open a display\n", argv[0]);
        return 1;
    }
#endif
    GtkIconTheme* theme = gtk_icon_theme_new();
    gchar** path = g_strsplit(argv[1], ":", -1);
#if GTK_MAJOR_VERSION >= 4
    gtk_icon_theme_set_search_path(theme, (const char* const*)path);
    gtk_icon_theme_set_theme_name(theme, argv[2]);
#else
    gtk_icon_theme_set_search_path(theme, (const gchar**)path, (gint)g_strv_length(path));
    gtk_icon_theme_set_custom_theme(theme, argv[2]);
#endif
    g_strfreev(path);
    int has = strcmp(argv[3], "has") == 0;
    int scale = has ? 1 : atoi(argv[3]);
    char line[8192];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = '\0';
        char* name = strchr(line, ' ');
        if (!name)
            continue;
        *name++ = '\0';
        char* file = has ? g_strdup(gtk_icon_theme_has_icon(theme, name) ? "yes" : "")
                         : ReturnedFile(theme, name, atoi(line), scale);
        printf("%s\n", file);
        fflush(stdout);
        g_free(file);
    }
    g_object_unref(theme);
    return 0;
}
