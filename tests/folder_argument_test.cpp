// The folder given on the command line for the window: one readable folder, made absolute.
#include "app/core/folder_argument.h"
#include "temp_tree.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// What TakeFolderArgument wrote to its error stream.
struct ErrorText {
    char* Text = nullptr;
    size_t Size = 0;
    // Text and Size must be declared before Stream: members are initialised in that order, and the
    // stream keeps the addresses of both.
    FILE* Stream = open_memstream(&Text, &Size);
    ~ErrorText()
    {
        // The stream may still write to its buffer until it is closed, so the buffer, which is the
        // caller's to free, goes last.
        fclose(Stream);
        free(Text);
    }
    std::string Read()
    {
        // Text and Size are only up to date after a flush or a close.
        fflush(Stream);
        return std::string(Text, Size);
    }
};

} // namespace

TEST(TakeFolderArgument, OneReadableFolderBecomesTheBaseFolder)
{
    TempTree tree;
    tree.Folder("theme/32x32");
    tree.File("file.png", MakePng(16, 16));
    tree.Folder("locked");
    chmod((tree / "locked").c_str(), 0);
    // Root ends in a slash; the current folder is passed without it, so "theme" has to become root
    // + "/theme/".
    const std::string root = tree.Root.substr(0, tree.Root.size() - 1);
    struct Case { std::vector<std::string> folders; int status; std::string base; std::string error; } cases[] = {
        {{}, 0, "", ""},
        {{tree / "theme"}, 0, tree / "theme/", ""},
        {{tree / "theme/"}, 0, tree / "theme/", ""},
        {{"theme"}, 0, tree / "theme/", ""},   // against the current folder given
        {{tree / "missing"}, 2, "", "glimmerbox: cannot read folder " + (tree / "missing") +
                                        ": No such file or directory\n"},
        {{tree / "file.png"}, 2, "", "glimmerbox: cannot read folder " + (tree / "file.png") + ": Not a directory\n"},
        {{tree / "theme", tree / "theme"}, 2, "", "glimmerbox: the window shows one FOLDER; --check takes more\n"},
    };
    // Root reads a folder whatever its mode, so the refusal can only be tested as another user.
    if (geteuid() != 0) {
        std::string base;
        ErrorText err;
        EXPECT_EQ(TakeFolderArgument({tree / "locked"}, "/", base, err.Stream), 2);
        EXPECT_EQ(err.Read(), "glimmerbox: cannot read folder " + (tree / "locked") + ": Permission denied\n");
    }
    chmod((tree / "locked").c_str(), 0755);
    ASSERT_EQ(chdir(tree.Root.c_str()), 0);
    for (const Case& c : cases) {
        // A value that no case expects shows that the base is written each time, and emptied on an
        // error or when no folder is given.
        std::string base = "before";
        ErrorText err;
        EXPECT_EQ(TakeFolderArgument(c.folders, root, base, err.Stream), c.status) << c.error;
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(err.Read(), c.error);
    }
    // Leaves the temporary tree, so that the process does not stay in a folder that may be
    // removed.
    ASSERT_EQ(chdir("/"), 0);
}
