// Tests of glimmerbox --check: the real program, without a display, from the outside.
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ProgramRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the program in folder with the arguments, without DISPLAY; outPath "" means a file
// of the test's own for standard output.
ProgramRun RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                      const std::string& outPath = "")
{
    TempTree outputs;
    std::string out = outPath.empty() ? outputs / "out" : outPath;
    std::string err = outputs / "err";
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(GLIMMER_BINARY));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        unsetenv("DISPLAY");
        setenv("LC_ALL", "C.UTF-8", 1);   // the system's messages in English
        execv(GLIMMER_BINARY, argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.Status = WEXITSTATUS(status);
    if (outPath.empty())
        run.Out = ReadFile(out);
    run.Err = ReadFile(err);
    return run;
}

// The program's own version and website name the tool of a SARIF log.
TEST(CheckCommand, SarifNamesTheProgram)
{
    TempTree tree;
    tree.File("theme/32x32/a.png", "text");
    ProgramRun run = RunProgram(tree.Root, {"--check", "--format=sarif", "theme"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("\"name\": \"glimmerbox\", \"version\": \"" GLIMMER_VERSION "\", \"informationUri\": \"https://"),
              std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("{\"uri\": \"theme/32x32/a.png\", \"uriBaseId\": \"PARENT1\"}"), std::string::npos) << run.Out;
}

// Relative folders, as a CI job gives them: the paths keep the folder as given.
TEST(CheckCommand, PrintsTheFindingsOfEveryFolderSorted)
{
    TempTree tree;
    tree.File("theme-b/16x16/apps/small.png", MakePng(8, 8));
    tree.Link("theme-a/22x22/apps/gone.png", "../../nowhere.png");
    tree.File("theme-a/22x22/apps/ok.png", MakePng(22, 22));
    tree.Link("theme-a/22x22/apps/ok-link.png", "ok.png");
    tree.File("-dash/text.png", "text");
    ProgramRun run = RunProgram(tree.Root, {"--check", "theme-b", "./theme-a/", "--", "-dash"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out,
              "not-png\t-dash/text.png\tno PNG signature\n"
              "dangling-link\t./theme-a/22x22/apps/gone.png\t../../nowhere.png\n"
              "size-mismatch\ttheme-b/16x16/apps/small.png\t8x8, expected 16x16\n");
    EXPECT_EQ(run.Err, "glimmerbox: 5 PNG files, 3 problems: 1 dangling-link, 1 not-png, 1 size-mismatch\n");
}

TEST(CheckCommand, ExitStatusesAndMessages)
{
    TempTree tree;
    tree.File("clean/32x32/a.png", MakePng(32, 32));
    tree.File("dirty/32x32/a.png", "text");
    tree.File("no-png/scalable/a.xpm", "/* XPM */");
    tree.File("svg-only/scalable/a.svg", "<svg/>");
    tree.File("dirty.txt", "not-png\tdirty/32x32/a.png\tno PNG signature\n");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        const char* err;   // the whole of standard error
        bool output;       // whether standard output has anything
    };
    const Case cases[] = {
        {"clean", {"--check", "clean"}, 0, "glimmerbox: 1 PNG file, 0 problems\n", false},
        {"a problem", {"--check", "dirty"}, 1, "glimmerbox: 1 PNG file, 1 problem: 1 not-png\n", true},
        {"a problem ignored", {"--check", "--ignore=duplicate,not-png", "dirty"}, 0,
         "glimmerbox: 1 PNG file, 0 problems; 1 ignored\n", false},
        {"--ignore repeated", {"--check", "--ignore", "duplicate", "--ignore=not-png", "dirty", "clean"}, 0,
         "glimmerbox: 2 PNG files, 0 problems; 1 ignored\n", false},
        {"another kind ignored", {"--check", "--ignore=size-mismatch", "dirty"}, 1,
         "glimmerbox: 1 PNG file, 1 problem: 1 not-png\n", true},
        {"unknown kind", {"--check", "--ignore=duplicate,dupe", "dirty"}, 2,
         "glimmerbox: --ignore: unknown kind dupe; the kinds are dangling-link, link-loop, link-outside, "
         "special-file, not-png, damaged, too-large, size-mismatch, duplicate, unlisted-folder, index-error, "
         "inherits-missing, stale-cache, bad-name, shadowed, clash, raster-in-scalable, not-svg, embedded-raster, "
         "external-reference, slow-to-draw, missing-name, removed-name, removed-size, added-name, unreadable\n",
         false},
        {"folders inside one another", {"--check", "clean/32x32", "clean"}, 0,
         "glimmerbox: 1 PNG file, 0 problems\n", false},
        {"no PNG file", {"--check", "no-png", "clean"}, 0,
         "glimmerbox: no PNG or SVG files below no-png\nglimmerbox: 1 PNG file, 0 problems\n", false},
        {"SVG files only", {"--check", "svg-only", "clean"}, 0,
         "glimmerbox: 1 PNG file, 1 SVG file, 0 problems\n", false},
        {"missing folder", {"--check", "clean", "missing"}, 2,
         "glimmerbox: cannot read folder missing: No such file or directory\n", false},
        {"a file, not a folder", {"--check", "clean/32x32/a.png"}, 2,
         "glimmerbox: cannot read folder clean/32x32/a.png: Not a directory\n", false},
        {"no folder", {"--check"}, 2, "glimmerbox: --check needs at least one folder\n", false},
        {"JSON", {"--check", "--format=json", "dirty"}, 1, "glimmerbox: 1 PNG file, 1 problem: 1 not-png\n", true},
        {"SARIF, clean", {"--check", "--format", "sarif", "clean"}, 0, "glimmerbox: 1 PNG file, 0 problems\n",
         true},
        {"unknown format", {"--check", "--format=xml", "dirty"}, 2,
         "glimmerbox: --format: unknown format xml; the formats are text, json, github, sarif\n", false},
        {"a baseline", {"--check", "--baseline=dirty.txt", "dirty"}, 0,
         "glimmerbox: 1 PNG file, 0 problems; 1 in the baseline\n", false},
        {"a missing baseline", {"--check", "--baseline=missing.txt", "dirty"}, 2,
         "glimmerbox: cannot use the baseline missing.txt: No such file or directory\n", false},
        {"wrong option", {"--check", "--no-such-option", "clean"}, 2,
         "glimmerbox: Unknown option --no-such-option\n"
         "Run 'glimmerbox --help' to see a full list of available command line options.\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = RunProgram(tree.Root, c.arguments);
        EXPECT_EQ(run.Status, c.status);
        EXPECT_EQ(run.Err, c.err);
        EXPECT_EQ(!run.Out.empty(), c.output) << run.Out;
    }
}

TEST(CheckCommand, OutputThatCannotBeWrittenIsStatusTwo)
{
    TempTree tree;
    tree.File("dirty/32x32/a.png", "text");
    ProgramRun run = RunProgram(tree.Root, {"--check", "dirty"}, "/dev/full");
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("glimmerbox: cannot write the findings"), std::string::npos) << run.Err;
}

TEST(CheckCommand, HelpListsIt)
{
    TempTree tree;
    ProgramRun run = RunProgram(tree.Root, {"--help"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("[--check FOLDER…]"), std::string::npos) << run.Out;
    for (const char* option : {"  --check  ", "  --format=text|json|github|sarif  ", "  --baseline=FILE  "})
        EXPECT_NE(run.Out.find(option), std::string::npos) << option << "\n" << run.Out;
}

} // namespace
