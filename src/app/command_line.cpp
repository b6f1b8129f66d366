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
    "  SVG files (.svg, .svgz) are checked beside PNG files, loaded and drawn by librsvg\n"
    "  from memory at their folder's size in worker processes of their own (nothing they\n"
    "  link to is opened); their own kinds: not-svg (no markup), damaged (librsvg cannot\n"
    "  load or draw it, or drawing it ends the renderer or passes 5 s), too-large (refused\n"
    "  undrawn), size-mismatch (drawn for another size than its Fixed or Threshold folder),\n"
    "  embedded-raster (an <image> of a bitmap), external-reference (a link to another file\n"
    "  or an address), slow-to-draw (1 s or more to draw).\n"
    "  One summary line follows on standard error. --ignore=KIND[,KIND…] (repeatable)\n"
    "  leaves those kinds out of the lines and the status; --baseline=FILE leaves out\n"
    "  the problems an earlier report in FILE holds. --format=json|github|sarif writes\n"
    "  the problems as JSON lines, GitHub workflow commands or one SARIF log. Each icon name\n"
    "  of a theme is asked for at every size 1 to 512 and scale 1 to 3 as GTK 2 (at scale 1),\n"
    "  GTK 3, GTK 4, Qt 5 and Qt 6 look it up: shadowed, a file none of them returns at any;\n"
    "  clash, one line per set of folders where, at sizes one of them serves, they return\n"
    "  files of other bytes (the detail names the sizes, who takes which folder, the icons).\n"
    "  index.theme is read as GLib reads it for GTK: each line it rejects is an index-error\n"
    "  \"line N: ...\", and GTK then drops the whole theme (Qt passes over the line).\n"
    "  missing-name (advisory): a name of the freedesktop.org icon naming standard that\n"
    "  neither the theme nor the themes searched after it (its Inherits, then hicolor) hold.\n"
    "  Exit status: 0 when no problem was found, 1 when one was, 2 when a FOLDER cannot\n"
    "  be read, the arguments are wrong or the report cannot be written.\n"
    "glimmerbox --coverage FOLDER…\n"
    "  for each theme at or below FOLDER and each Context, the size folders (in the order of\n"
    "  Directories) with the count of names each holds; then each name held at some fixed\n"
    "  sizes and not at others, with no Scalable file, with the sizes where it is missing and\n"
    "  the file and size each toolkit scales there instead. --format=json writes one JSON\n"
    "  object per line for each context. Exit status 0, 2 when a FOLDER cannot be read.\n"
    "glimmerbox --compare OLD NEW\n"
    "  two trees of one theme: removed-name, a name OLD holds that neither NEW nor the themes\n"
    "  searched after it hold (detail: its context and OLD's sizes); removed-size (advisory),\n"
    "  the sizes of a name that NEW no longer has; with --added, added-name (advisory), the\n"
    "  names NEW adds. Lines, --format, --ignore and exit status as for --check.\n"
    "glimmerbox --lookup NAME FOLDER\n"
    "  prints the file GTK 2, GTK 3, GTK 4, Qt 5 and Qt 6 each return for the icon NAME from\n"
    "  the theme at FOLDER, through its parents and hicolor, one row per size (16, 22, 24,\n"
    "  32, 48, 64, 96, 128, 256, 512, or each --size=N) and scale (1 and 2, or each --scale=N),\n"
    "  \"(scaled from N)\" where the picture's N pixels are drawn at another size. Themes are\n"
    "  found beside FOLDER, then in ~/.icons, $XDG_DATA_HOME/icons, $XDG_DATA_DIRS/icons and\n"
    "  /usr/share/pixmaps, or in each --search-path=DIR instead. --format=json writes one\n"
    "  object per size, scale and toolkit. Exit status: 0 when some toolkit finds NAME, 1 when\n"
    "  none does, 2 when the arguments are wrong or FOLDER cannot be read.\n";

// GTK's options form the main group, so that --help lists them beside the program's own;
// the display is opened later, once it is known that the program needs one.
// The values GLib parses the options into, handed to CommandLine afterwards.
struct OptionValues {
    gchar** Folders = nullptr;
    gchar** Ignore = nullptr;
    gchar* Format = nullptr;
    gchar* Baseline = nullptr;
    gchar* Lookup = nullptr;
    gchar** Sizes = nullptr;
    gchar** Scales = nullptr;
    gchar** SearchPath = nullptr;
};

void TakeStrings(gchar** strings, std::vector<std::string>& into)
{
    for (gchar** text = strings; text && *text; ++text)
        into.push_back(*text);
    g_strfreev(strings);
}

GOptionContext* NewOptionContext(CommandLine& options, OptionValues& values)
{
    // the group keeps a copy of the entries; the flags they point at are in options
    const GOptionEntry entries[] = {
        {"version", 0, 0, G_OPTION_ARG_NONE, &options.ShowVersion, "Show the program's version and exit",
         nullptr},
        {"check", 0, 0, G_OPTION_ARG_NONE, &options.Check,
         "Check the PNG and SVG files and icon themes below each FOLDER… and print one line per problem; opens no window",
         nullptr},
        {"coverage", 0, 0, G_OPTION_ARG_NONE, &options.Coverage,
         "Print what each theme at or below each FOLDER… holds at each size of each context; opens no window",
         nullptr},
        {"compare", 0, 0, G_OPTION_ARG_NONE, &options.Compare,
         "Print the names and sizes that the theme at NEW lacks and the one at OLD holds; opens no window",
         nullptr},
        {"added", 0, 0, G_OPTION_ARG_NONE, &options.Added, "With --compare: the names NEW adds too", nullptr},
        {"ignore", 0, 0, G_OPTION_ARG_STRING_ARRAY, &values.Ignore,
         "With --check or --compare: leave the problems of these kinds out of the report and the exit status",
         "KIND[,KIND…]"},
        {"format", 0, 0, G_OPTION_ARG_STRING, &values.Format,
         "With --check or --compare: write the problems as text lines (the default), JSON lines, GitHub "
         "workflow commands or one SARIF log; with --coverage: text or json; with --lookup: the table "
         "(text) or one JSON object per cell",
         "text|json|github|sarif"},
        {"baseline", 0, 0, G_OPTION_ARG_FILENAME, &values.Baseline,
         "With --check: leave the problems that FILE, an earlier report, holds out of the report and the exit "
         "status",
         "FILE"},
        {"lookup", 0, 0, G_OPTION_ARG_FILENAME, &values.Lookup,
         "Print the file each toolkit returns for the icon NAME from the theme at FOLDER, at each size and "
         "scale; opens no window",
         "NAME"},
        {"size", 0, 0, G_OPTION_ARG_STRING_ARRAY, &values.Sizes,
         "With --lookup: ask for this size (repeatable) in place of 16 to 512", "N"},
        {"scale", 0, 0, G_OPTION_ARG_STRING_ARRAY, &values.Scales,
         "With --lookup: ask at this scale (repeatable) in place of 1 and 2", "N"},
        {"search-path", 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &values.SearchPath,
         "With --lookup: find themes in DIR (repeatable) in place of the toolkits' own folders", "DIR"},
        {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &values.Folders, nullptr,
         "[FOLDER] [--check FOLDER…] [--coverage FOLDER…] [--compare OLD NEW] [--lookup NAME FOLDER]"},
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
    options.Lookup = values.Lookup != nullptr;
    if (values.Lookup)
        options.LookupName = values.Lookup;
    g_free(values.Lookup);
    TakeStrings(values.Sizes, options.Sizes);
    TakeStrings(values.Scales, options.Scales);
    TakeStrings(values.SearchPath, options.SearchPath);
    g_option_context_free(context);
    return parsed;
}

void PrintVersion()
{
    printf("Glimmerbox v%s\n", ProgramVersion);
}
