// glimmerbox --coverage against --check's walk and index reading alone, on one tree (the
// installed themes by default): the time of each, median of alternating rounds, and the peak
// memory of both commands run as programs.
#include "audit/core/audit_root.h"
#include "audit/core/coverage_command.h"
#include "audit/core/missing_names.h"
#include "audit/core/theme_layout.h"
#include "audit_timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What --check does before it reads any file's contents: the walk with its options, and the
// themes' index files; with missing, also the time of the missing-name search on those themes.
double TimeWalkAndIndexes(const std::string& folder, double* missing = nullptr)
{
    double start = Now();
    AuditRoot root(folder);
    WalkFailures failures;
    WalkedFolders folders;
    FolderLinks links;
    WalkOptions options;
    options.ExtensionList = "png;svg;svgz;xpm;theme";
    options.Failures = &failures;
    options.Folders = &folders;
    options.LinksToFolders = &links;
    IconEntries entries;
    ScanIconFiles(folder, options, entries);
    std::vector<std::string> themeFolders;
    for (const IconEntry& entry : entries)
        if (entry.FileName == "index.theme")
            themeFolders.push_back(entry.FolderPath);
    ThemeLayout layout;
    FindThemes(root.Start, root.Absolute, themeFolders, layout, root.Fd);
    PlaceFolders(entries, layout);
    double walked = Now() - start;
    if (missing) {
        CheckFindings findings;
        double searched = Now();
        FindMissingNames(layout, findings);
        *missing = Now() - searched;
    }
    return walked;
}

double TimeCoverage(const std::string& folder)
{
    FILE* out = fopen("/dev/null", "w");
    double start = Now();
    int status = RunThemeCoverage({folder}, "text", out, out);
    double elapsed = Now() - start;
    fclose(out);
    if (status != 0)
        std::fprintf(stderr, "coverage_bench: --coverage ended with status %d\n", status);
    return elapsed;
}

// The peak resident size of the program run with these arguments, in MiB.
double PeakMiB(const std::vector<std::string>& arguments)
{
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        std::string program = GLIMMER_BINARY;
        argv.push_back(&program[0]);
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies)
            argv.push_back(&argument[0]);
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : "/usr/share/icons";
    int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    std::printf("coverage_bench on %s, %u cores, %d rounds\n", folder.c_str(), std::thread::hardware_concurrency(),
                rounds);
    // the programs are started while the bench is small: a child's peak counts its fork's pages
    double checkPeak = PeakMiB({"--check", folder}), coveragePeak = PeakMiB({"--coverage", folder});
    TimeWalkAndIndexes(folder);   // the folders in the page cache for both
    std::vector<double> walks, coverages;
    for (int i = 0; i < rounds; ++i) {
        walks.push_back(TimeWalkAndIndexes(folder));
        coverages.push_back(TimeCoverage(folder));
    }
    double walk = Median(walks), coverage = Median(coverages), missing = 0;
    TimeWalkAndIndexes(folder, &missing);
    std::printf("walk and index reading of --check: %.3f s\n--coverage: %.3f s\nratio: %.2f (bound 1.2)\n", walk,
                coverage, coverage / walk);
    std::printf("missing-name search of --check on those themes: %.3f s, %.2f of the walk\n", missing,
                missing / walk);
    std::printf("peak memory: --check %.0f MiB, --coverage %.0f MiB, ratio %.2f\n", checkPeak, coveragePeak,
                coveragePeak / checkPeak);
    return 0;
}
