// The program's entry point.
#include "audit/core/check_command.h"
#include "app/command_line.h"
#include "app/event_loop.h"
#include "app/start_up.h"
#include "audit/core/theme_check.h"

#include <clocale>

int main(int argc, char** argv)
{
    setlocale(LC_ALL, "");
    bool check = AsksForThemeCheck(argc, argv);
    CommandLine options;
    if (!ParseCommandLine(&argc, &argv, options))
        return check ? ThemeCheckFailureStatus : 1;
    if (options.ShowVersion) {
        PrintVersion();
        return 0;
    }
    if (options.Check)
        return RunThemeCheck(options.Folders, options.Ignore, stdout, stderr);
    if (!StartUp(&argc, &argv))
        return 1;
    RunEventLoop();
    ReleaseResources();
    return 0;
}
