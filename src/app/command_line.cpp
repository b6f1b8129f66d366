// The command line: the program's own options and GTK's standard ones.
#include "app/command_line.h"

#include "program_version.h"

#include <cstdio>
#include <gtk/gtk.h>

namespace {

const char CommandsDescription[] =
    "glimmerbox FOLDER\n"
    "  opens the window on FOLDER as its base folder. Exit status 2 when FOLDER cannot be read.\n"
    "glimmerbox --check FOLDER…\n"
    "  prints one line per problem found, KIND<TAB>PATH<TAB>DETAIL, sorted by path.\n"
    "  SVG files (.svg, .svgz) are checked beside PNG files, loaded by librsvg from memory\n"
    "  (nothing they link to is opened); their own kinds: not-svg (no markup), damaged\n"
    "  (librsvg cannot load it), too-large (refused unloaded), size-mismatch (drawn for\n"
    "  another size than its Fixed or Threshold folder), embedded-raster (an <image> of a\n"
    "  bitmap), external-reference (a link to another file or an address).\n"
    "  One summary line follows on standard error. --ignore=KIND[,KIND…] (repeatable)\n"
    "  leaves those kinds out of the lines and the status; --baseline=FILE leaves out\n"
    "  the problems an earlier report in FILE holds. --format=json|github|sarif writes\n"
    "  the problems as JSON lines, GitHub workflow commands or one SARIF log. Where a theme\n"
    "  holds one icon name in several folders, the files are asked for at each folder's Size\n"
    "  and Scale as GTK 2, GTK 3, GTK 4, Qt 5 and Qt 6 look them up: shadowed, a file none of\n"
    "  them returns there; clash, a file some return and others do not (the detail names the\n"
    "  file each returns).\n"
    "  index.theme is read as GLib reads it for GTK: each line it rejects is an index-error\n"
    "  \"line N: ...\", and GTK then drops the whole theme (Qt passes over the line).\n"
    "  Exit status: 0 when no problem was found, 1 when one was, 2 when a FOLDER cannot\n"
    "  be read, the arguments are wrong or the report cannot be written.\n";

// GTK's options form the main group, so that --help lists them beside the program's own;
// the display is opened later, once it is known that the program needs one.
// The values GLib parses the options into, handed to CommandLine afterwards.
struct OptionValues {
    gchar** Folders = nullptr;
    gchar** Ignore = nullptr;
    gchar* Format = nullptr;
    gchar* Baseline = nullptr;
};

GOptionContext* NewOptionContext(CommandLine& options, OptionValues& values)
{
    // the group keeps a copy of the entries; the flags they point at are in options
    const GOptionEntry entries[] = {
        {"version", 0, 0, G_OPTION_ARG_NONE, &options.ShowVersion, "Show the program's version and exit",
         nullptr},
        {"check", 0, 0, G_OPTION_ARG_NONE, &options.Check,
         "Check the PNG and SVG files and icon themes below each FOLDER… and print one line per problem; opens no window",
         nullptr},
        {"ignore", 0, 0, G_OPTION_ARG_STRING_ARRAY, &values.Ignore,
         "With --check: leave the problems of these kinds out of the report and the exit status",
         "KIND[,KIND…]"},
        {"format", 0, 0, G_OPTION_ARG_STRING, &values.Format,
         "With --check: write the problems as text lines (the default), JSON lines, GitHub workflow commands "
         "or one SARIF log",
         "text|json|github|sarif"},
        {"baseline", 0, 0, G_OPTION_ARG_FILENAME, &values.Baseline,
         "With --check: leave the problems that FILE, an earlier report, holds out of the report and the exit "
         "status",
         "FILE"},
        {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &values.Folders, nullptr,
         "[FOLDER] [--check FOLDER…]"},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GOptionContext* context = g_option_context_new(nullptr);
    g_option_context_set_summary(context, "Shows the PNG icon files an icon theme holds, and audits icon "
                                          "themes (--check).");
    g_option_context_set_description(context, CommandsDescription);
    g_option_context_set_main_group(context, gtk_get_option_group(FALSE));
    g_option_context_add_main_entries(context, entries, nullptr);
    return context;
}

} // namespace

bool ParseCommandLine(int* argc, char*** argv, CommandLine& options)
{
    OptionValues values;
    GOptionContext* context = NewOptionContext(options, values);
    GError* error = nullptr;
    bool parsed = g_option_context_parse(context, argc, argv, &error);
    if (!parsed) {
        g_printerr("%s: %s\n", g_get_prgname(), error->message);
        g_printerr("Run '%s --help' to see a full list of available command line options.\n",
                   g_get_prgname());
        g_error_free(error);
    }
    for (gchar** folder = values.Folders; folder && *folder; ++folder)
        options.Folders.push_back(*folder);
    g_strfreev(values.Folders);
    for (gchar** kinds = values.Ignore; kinds && *kinds; ++kinds)
        options.Ignore.push_back(*kinds);
    g_strfreev(values.Ignore);
    if (values.Format)
        options.Format = values.Format;
    g_free(values.Format);
    options.HasBaseline = values.Baseline != nullptr;
    if (values.Baseline)
        options.Baseline = values.Baseline;
    g_free(values.Baseline);
    g_option_context_free(context);
    return parsed;
}

void PrintVersion()
{
    printf("Glimmerbox v%s\n", ProgramVersion);
}
