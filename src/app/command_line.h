// The command line: the program's own options and GTK's standard ones.
#pragma once
#include <string>
#include <vector>

struct CommandLine {
    int ShowVersion = 0; // GLib sets it as a gboolean
    int Check = 0;       // --check: the theme audit, no window
    int Coverage = 0;    // --coverage: what each theme holds at each size, no window
    int Compare = 0;     // --compare OLD NEW: what a release removed, no window
    int Added = 0;       // --added, for --compare: the names added too
    std::vector<std::string> Folders; // the arguments that are not options, exact bytes
    std::vector<std::string> Ignore;  // each --ignore=KIND[,KIND...], for --check
    std::string Format = "text";      // --format=FORMAT, for --check
    bool HasBaseline = false;         // --baseline=FILE given, for --check
    std::string Baseline;             // its FILE, exact bytes
    bool Lookup = false;              // --lookup=NAME: what each toolkit shows for one icon name
    std::string LookupName;           // its NAME, exact bytes
    std::vector<std::string> Sizes;       // each --size=N, for --lookup
    std::vector<std::string> Scales;      // each --scale=N, for --lookup
    std::vector<std::string> SearchPath;  // each --search-path=DIR, for --lookup, exact bytes
};

// Parses and removes the options GLib and GTK know; --help prints the list and ends the
// program. Opens no display. False (with GLib's message on standard error) on a wrong one.
bool ParseCommandLine(int* argc, char*** argv, CommandLine& options);
// The line that --version prints.
void PrintVersion();
