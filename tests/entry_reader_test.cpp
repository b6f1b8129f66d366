// Reading one icon entry: picture, link status and identity, in short and overlong folders.
#include "list/core/decode_pool.h"
#include "list/core/entry_reader.h"
#include "scan/core/paths.h"
#include "temp_tree.h"

#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files made relative to their folder, which may lie past PATH_MAX.
void MakeEntries(const std::string& folder)
{
    // The descriptor stands for the folder in each call below, so only short names are passed to
    // the kernel and the folder's length no longer matters.
    int fd = OpenFolderPath(AT_FDCWD, folder, O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string png = MakePng(3, 5);
    int file = openat(fd, "plain.png", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(write(file, png.data(), png.size()), static_cast<ssize_t>(png.size()));
    close(file);
    ASSERT_EQ(symlinkat("plain.png", fd, "link.png"), 0);
    // symlinkat does not look at its target, so a link to a name that does not exist is made
    // without an error.
    ASSERT_EQ(symlinkat("gone.png", fd, "dangling.png"), 0);
    // A plain open of a fifo for reading waits for a writer, and none comes here: a reader that
    // opened it that way would hang the test.
    ASSERT_EQ(mkfifoat(fd, "fifo.png", 0644), 0);
    close(fd);
}

FileStamp FollowedStamp(const std::string& folder, const char* name)
{
    int fd = OpenFolderPath(AT_FDCWD, folder, O_RDONLY);
    FileStamp stamp = StampAt(fd, name, true);
    close(fd);
    return stamp;
}

} // namespace

TEST(ReadIconEntry, ReadsInTheEntrysFolderWhateverTheLengthOfItsPath)
{
    TempTree tree;
    tree.Folder("short");
    // Twenty names of 250 characters, each with its slash, come to 20 * 251 = 5020 characters,
    // above Linux's PATH_MAX of 4096.
    std::string overlong = tree.Chain("long", 20, std::string(250, 'n'));
    ASSERT_GT(overlong.size(), static_cast<size_t>(PATH_MAX));
    struct Case { const char* name; int width; bool link; const char* target; bool identity; };
    // The width 3 comes from MakePng(3, 5) and would be 5 if the sides were swapped. The identity
    // column says whether the entry's stamp equals that of plain.png: it does for link.png too, as
    // a link is stamped by what it leads to.
    const Case cases[] = {
        {"plain.png", 3, false, "", true},
        {"link.png", 3, true, "plain.png", true},
        {"dangling.png", 0, true, "gone.png", false},
        {"fifo.png", 0, false, "", false},
        {"vanished.png", 0, false, "", false},   // a failed status is not a link
    };
    for (const std::string& folder : {tree / "short/", overlong}) {
        MakeEntries(folder);
        // Taken anew for each folder, as each holds a plain.png of its own with its own inode.
        FileStamp plain = FollowedStamp(folder, "plain.png");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (folder == overlong ? " past PATH_MAX" : ""));
            DecodedEntry result;
            ReadIconEntry(IconEntry{folder, c.name}, true, result);
            EXPECT_EQ(result.Image.Width, c.width);
            EXPECT_EQ(result.IsLink, c.link);
            EXPECT_EQ(result.LinkTarget, c.target);
            EXPECT_EQ(SameFileStamp(result.ReadStamp, plain), c.identity);
            // Both sides are bools: the inode must be zero exactly for the entries without an
            // identity, here the dangling link, the fifo and the missing file.
            EXPECT_EQ(result.ReadStamp.Identity.Inode == 0, !c.identity);
            ReleaseDecodedImage(result.Image);

            DecodedEntry withoutLinkStep;
            // Without the link step link.png still gives its target's picture, width 3, but is not
            // reported as a link.
            ReadIconEntry(IconEntry{folder, c.name}, false, withoutLinkStep);
            EXPECT_EQ(withoutLinkStep.Image.Width, c.width);
            EXPECT_FALSE(withoutLinkStep.IsLink);
            ReleaseDecodedImage(withoutLinkStep.Image);
        }
    }
}

// The stamp tells a file changed since it was read from one left alone.
TEST(ReadIconEntry, TheStampChangesWithTheFile)
{
    TempTree tree;
    tree.File("icon.png", MakePng(4, 4));
    DecodedEntry first, again, changed;
    ReadIconEntry(IconEntry{tree.Root, "icon.png"}, true, first);
    ReadIconEntry(IconEntry{tree.Root, "icon.png"}, true, again);
    EXPECT_TRUE(SameFileStamp(first.ReadStamp, again.ReadStamp));
    tree.File("replacement.png", MakePng(6, 6));
    // Both files exist until the rename, so their inode numbers differ, and the stamps differ even
    // if both were written within one clock tick.
    ASSERT_EQ(rename((tree / "replacement.png").c_str(), (tree / "icon.png").c_str()), 0);
    ReadIconEntry(IconEntry{tree.Root, "icon.png"}, true, changed);
    EXPECT_FALSE(SameFileStamp(first.ReadStamp, changed.ReadStamp));
    EXPECT_EQ(changed.Image.Width, 6);
    for (DecodedEntry* entry : {&first, &again, &changed})
        ReleaseDecodedImage(entry->Image);
}
