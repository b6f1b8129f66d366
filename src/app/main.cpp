// The program's entry point.
#include "app/command_line.h"
#include "app/core/folder_argument.h"
#include "app/event_loop.h"
#include "app/start_up.h"
#include "audit/core/check_command.h"
#include "audit/core/coverage_command.h"
#include "audit/core/lookup_command.h"
#include "audit/core/theme_compare.h"
#include "audit/core/theme_check.h"
#include "program_version.h"
#include "svg/core/draw_worker.h"

#include <clocale>
#include <cstdio>
#include <glib.h>
#include <malloc.h>
#include <string>

int main(int argc, char** argv)
{
    // the audit's drawing workers are the program itself, started with a hidden option
    if (IsDrawWorkerCall(argc, argv))
        return RunDrawWorker(argc, argv);
    setlocale(LC_ALL, "");
    bool check = AsksForThemeCheck(argc, argv) || AsksForIconLookup(argc, argv);
    CommandLine options;
    if (!ParseCommandLine(&argc, &argv, options))
        return check ? ThemeCheckFailureStatus : 1;
    if (options.ShowVersion) {
        PrintVersion();
        return 0;
    }
    if (options.Coverage)
        return RunThemeCoverage(options.Folders, options.Format, stdout, stderr);
    if (options.Compare) {
        CompareOptions compare{options.Ignore, options.Format, options.Added != 0, ProgramVersion, ProgramWebsite};
        return RunThemeCompare(options.Folders, compare, stdout, stderr);
    }
    if (options.Lookup) {
        if (options.Check) {
            fprintf(stderr, "glimmerbox: --lookup and --check are two commands; give one of them\n");
            return ThemeCheckFailureStatus;
        }
        LookupOptions lookup{options.LookupName, options.Folders, options.Sizes, options.Scales, options.SearchPath,
                             options.Format};
        return RunIconLookup(lookup, stdout, stderr);
    }
    if (options.Check) {
        // the audit's threads take and free much: with glibc's arena for each thread, what one
        // frees is not taken again by the others, and the peak holds about 100 MiB more than
        // the heap; two arenas keep the time and save most of that
        mallopt(M_ARENA_MAX, 2);
        CheckOptions report{options.Ignore, options.Format, options.HasBaseline, options.Baseline, ProgramVersion,
                            ProgramWebsite};
        return RunThemeCheck(options.Folders, report, stdout, stderr);
    }
    // the folder is tried before the display is opened, so a wrong one opens no window
    gchar* here = g_get_current_dir();
    std::string baseFolder;
    int status = TakeFolderArgument(options.Folders, here, baseFolder, stderr);
    g_free(here);
    if (status != 0)
        return status;
    if (!StartUp(&argc, &argv, baseFolder))
        return 1;
    RunEventLoop();
    ReleaseResources();
    return 0;
}
