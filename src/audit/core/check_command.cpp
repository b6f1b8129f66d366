// The theme audit from the command line: glimmerbox --check FOLDER...
#include "audit/core/check_command.h"

#include <cstring>

bool AsksForThemeCheck(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0)
            return false;
        if (strcmp(argv[i], "--check") == 0 || strcmp(argv[i], "--coverage") == 0 || strcmp(argv[i], "--compare") == 0)
            return true;
    }
    return false;
}
