// The stamps that tell a fill which files may have changed since it read them.
#include "list/core/decode_pool.h"
#include "list/core/entry_stamps.h"
#include "scan/core/paths.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stamps taken well after every change: only a real difference of the stamps counts.
EntryStamps StampedLongAfter(const IconEntries& entries)
{
    EntryStamps stamps;
    stamps.TakenAt = StampClock();
    stamps.TakenAt.tv_sec += 60;
    for (const IconEntry& entry : entries)
        stamps.Stamps.push_back(StampEntry(entry));
    return stamps;
}

// Files and links made relative to their folder, which may lie past PATH_MAX.
void WriteAt(const std::string& folder, const char* name, const std::string& bytes)
{
    int fd = OpenFolderPath(AT_FDCWD, folder, O_RDONLY);
    ASSERT_GE(fd, 0);
    int file = openat(fd, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(file);
    close(fd);
}

void LinkAt(const std::string& folder, const char* name, const char* target)
{
    int fd = OpenFolderPath(AT_FDCWD, folder, O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(symlinkat(target, fd, name), 0);
    close(fd);
}

void FolderAt(const std::string& folder, const char* name)
{
    int fd = OpenFolderPath(AT_FDCWD, folder, O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(mkdirat(fd, name, 0755), 0);
    close(fd);
}

} // namespace

TEST(EntryStamps, WhatChangedSinceTheStampsIsReadAgainAndNothingElse)
{
    TempTree tree;
    struct Case {
        const char* name;
        void (*change)(TempTree&);   // null: stays as it is
    };
    const Case cases[] = {
        {"same.png", nullptr},
        {"grown.png", [](TempTree& t) { t.File("grown.png", MakePng(48, 48)); }},
        {"gone.png", [](TempTree& t) { unlink((t / "gone.png").c_str()); }},
        {"fifo.png", [](TempTree& t) {
             unlink((t / "fifo.png").c_str());
             t.Fifo("fifo.png");
         }},
        {"link.png", [](TempTree& t) {
             unlink((t / "link.png").c_str());
             t.Link("link.png", "grown.png");
         }},
        {"link-to-grown.png", [](TempTree& t) { t.File("target.png", MakePng(40, 40)); }},
        {"still-link.png", nullptr},
    };
    IconEntries entries;
    for (const Case& c : cases)
        entries.push_back({tree.Root, c.name});
    tree.File("same.png", MakePng(16, 16));
    tree.File("grown.png", MakePng(16, 16));
    tree.File("gone.png", MakePng(16, 16));
    tree.File("fifo.png", MakePng(16, 16));
    tree.File("target.png", MakePng(16, 16));
    tree.Link("link.png", "same.png");
    tree.Link("link-to-grown.png", "target.png");
    tree.Link("still-link.png", "same.png");
    EntryStamps stamps = StampedLongAfter(entries);
    EXPECT_TRUE(EntriesToReadAgain(entries, stamps, 3).empty()) << "nothing changed yet";

    for (const Case& c : cases)
        if (c.change)
            c.change(tree);
    // a link whose target changed is read again: what it shows is its target's
    EXPECT_EQ(EntriesToReadAgain(entries, stamps, 3), (std::vector<size_t>{1, 2, 3, 4, 5}));
}

TEST(EntryStamps, AStampTakenWithinATickOfAChangeIsNotTrusted)
{
    TempTree tree;
    tree.File("new.png", MakePng(16, 16));
    IconEntries entries{{tree.Root, "new.png"}};
    EntryStamps stamps;
    stamps.TakenAt = StampClock();
    stamps.Stamps.push_back(StampEntry(entries[0]));
    // a change within the file system's tick could leave this very stamp
    EXPECT_EQ(EntriesToReadAgain(entries, stamps, 1), std::vector<size_t>{0});
}

TEST(EntryStamps, AFolderChangedSinceItsListingIsSeen)
{
    TempTree tree;
    tree.Folder("a");
    tree.Folder("b");
    timespec later = StampClock();
    later.tv_sec += 60;
    WalkedFolders folders{{tree.Root + "a/", FolderStamp(tree.Root + "a/")},
                          {tree.Root + "b/", FolderStamp(tree.Root + "b/")}};
    EXPECT_FALSE(AnyFolderChanged(folders, later));
    EXPECT_TRUE(AnyFolderChanged(folders, StampClock())) << "listed just after a change";
    ASSERT_EQ(rmdir((tree / "b").c_str()), 0);
    EXPECT_TRUE(AnyFolderChanged(folders, later));
}

// The fill's stamps come from the reader, from the folder it reads in: a link's stamp holds
// what it leads to, and a folder that could not be opened then is seen once it can.
TEST(EntryStamps, TheReadersStampsTellWhatChangedAfterTheReading)
{
    TempTree tree;
    tree.Folder("short");
    std::string overlong = tree.Chain("long", 20, std::string(250, 'n'));
    ASSERT_GT(overlong.size(), static_cast<size_t>(PATH_MAX));
    for (const std::string& folder : {tree / "short/", overlong}) {
        SCOPED_TRACE(folder == overlong ? "past PATH_MAX" : "short");
        WriteAt(folder, "plain.png", MakePng(16, 16));
        WriteAt(folder, "still.png", MakePng(16, 16));
        WriteAt(folder, "target.png", MakePng(16, 16));
        LinkAt(folder, "link.png", "target.png");
        LinkAt(folder, "still-link.png", "still.png");
        IconEntries entries{{folder, "plain.png"},      {folder, "still.png"}, {folder, "link.png"},
                            {folder, "still-link.png"}, {folder + "later/", "icon.png"}};
        EntryStamps stamps;
        stamps.TakenAt = StampClock();
        stamps.TakenAt.tv_sec += 60;
        std::vector<DecodedEntry> results;
        {
            DecodeRun run(entries, true, 2, PixelKeeping(), nullptr, &stamps.Stamps);
            run.TakeAll(results);
        }
        ASSERT_EQ(stamps.Stamps.size(), entries.size());
        EXPECT_TRUE(results[2].IsLink);
        EXPECT_EQ(results[2].LinkTarget, "target.png");
        EXPECT_FALSE(results[0].IsLink);
        EXPECT_TRUE(EntriesToReadAgain(entries, stamps, 2).empty()) << "nothing changed yet";

        WriteAt(folder, "plain.png", MakePng(24, 24));
        WriteAt(folder, "target.png", MakePng(24, 24));
        FolderAt(folder, "later");
        WriteAt(folder + "later/", "icon.png", MakePng(16, 16));
        EXPECT_EQ(EntriesToReadAgain(entries, stamps, 2), (std::vector<size_t>{0, 2, 4}));
        ReleaseDecodedEntries(results);
    }
}

// Entries come sorted by name, their folders mixed: each is stamped again in its own
// folder, also among names that other folders hold too, and in a folder of many names.
TEST(EntryStamps, EntriesOfManyFoldersAreEachStampedInTheirOwnFolder)
{
    TempTree tree;
    IconEntries entries;
    for (int k = 0; k < 150; ++k) {
        std::string name = "icon-" + std::to_string(1000 + k) + ".png";
        for (const char* folder : {"many/", "few/", "other/"}) {
            if (folder[0] != 'm' && k % 25 != 0)
                continue;
            tree.File(folder + name, "x");
            entries.push_back({tree / folder, name});
        }
    }
    EntryStamps stamps = StampedLongAfter(entries);
    stamps.Groups = GroupByFolder(entries);
    EXPECT_TRUE(EntriesToReadAgain(entries, stamps, 3).empty()) << "nothing changed yet";

    std::vector<size_t> changed;
    for (size_t i = 0; i < entries.size(); ++i)
        if (i % 7 == 2 || entries[i].FolderPath == tree / "other/") {
            tree.File(entries[i].FolderPath.substr(tree.Root.size()) + entries[i].FileName, "xy");
            changed.push_back(i);
        }
    EXPECT_EQ(EntriesToReadAgain(entries, stamps, 3), changed);
}
