// The stamps that tell a fill which files may have changed since it read them.
#include "list/core/entry_stamps.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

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
