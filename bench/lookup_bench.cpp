// Measures glimmerbox --lookup of one name, in a search path of every installed theme
// (/usr/share/icons, /usr/share/pixmaps), for each installed theme: a name the themes hold
// and one that none holds, which every toolkit looks for in every theme of the chain and Qt
// in each less specific form. Each is to take under 0.2 s; the baseline is the program's
// start and end alone (glimmerbox --version), so that the ratio shows the lookup's own work.
#include "audit_timing.h"
#include "scan/core/work_pool.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int Rounds = 5;
constexpr double Budget = 0.2;
const char* const Names[] = {"folder", "no-such-icon-name-symbolic"};

// The fastest of Rounds runs of the program with arguments, its output to /dev/null.
double TimeRun(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(GLIMMER_BINARY)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    double best = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        double start = Now();
        pid_t child = 0;
        if (posix_spawn(&child, GLIMMER_BINARY, &actions, nullptr, argv.data(), environ) != 0)
            break;
        int status = 0;
        waitpid(child, &status, 0);
        best = std::min(best, Now() - start);
    }
    posix_spawn_file_actions_destroy(&actions);
    return best;
}

std::vector<std::string> InstalledThemes(const std::string& icons)
{
    std::vector<std::string> themes;
    DIR* dir = opendir(icons.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        struct stat st;
        if (entry->d_name[0] != '.' && stat((icons + entry->d_name + "/index.theme").c_str(), &st) == 0)
            themes.push_back(entry->d_name);
    }
    if (dir)
        closedir(dir);
    std::sort(themes.begin(), themes.end());
    return themes;
}

} // namespace

int main()
{
    printf("cores: %u usable\n", UsableCores());
    const std::string icons = "/usr/share/icons/";
    double start = TimeRun({"--version"});
    printf("baseline, glimmerbox --version: %.1f ms\n", start * 1e3);
    double slowest = 0;
    std::string slowestRun;
    for (const std::string& theme : InstalledThemes(icons))
        for (const char* name : Names) {
            double lookup = TimeRun({"--lookup", name, "--search-path=" + icons, "--search-path=/usr/share/pixmaps",
                                     icons + theme});
            printf("%-24s %-28s %6.1f ms (%.1f x the baseline)\n", theme.c_str(), name, lookup * 1e3,
                   lookup / start);
            if (lookup > slowest) {
                slowest = lookup;
                slowestRun = theme + " " + name;
            }
        }
    printf("slowest: %s, %.1f ms, %.1f x the baseline (%s 0.2 s)\n", slowestRun.c_str(), slowest * 1e3,
           slowest / start, slowest < Budget ? "under" : "OVER");
    return slowest < Budget ? 0 : 1;
}
