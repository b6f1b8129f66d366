// The program's entry point.
#include "app/command_line.h"
#include "app/event_loop.h"
#include "app/start_up.h"

#include <clocale>

int main(int argc, char** argv)
{
    setlocale(LC_ALL, "");
    CommandLine options;
    if (!ParseCommandLine(&argc, &argv, options))
        return 1;
    if (options.ShowVersion) {
        PrintVersion();
        return 0;
    }
    if (!StartUp(&argc, &argv))
        return 1;
    RunEventLoop();
    ReleaseResources();
    return 0;
}
