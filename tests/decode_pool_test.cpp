// Tests of the decode pool: results by slot, link status, parallel equal to serial.
#include "list/core/decode_pool.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Decodes a small tree of sound, broken and linked pictures with different thread counts and
// options, and compares the outcome slot by slot. PoolTree first makes the files, then scans them
// into Entries; the tests give that list, or many copies of it, to DecodeAllEntries or to a
// DecodeRun. Result i belongs to entry i, and both Find and ExpectSameResults rest on that. Pixels
// left in a result vector are freed with ReleaseDecodedEntries, while a DecodeRun frees those
// still in its slots.
const std::string SuiteFolder = std::string(GLIMMER_TESTDATA) + "/pngsuite/";

// A tree with pictures of every colour type, links of every kind and files that give
// no picture.
struct PoolTree {
    TempTree Tree;
    IconEntries Entries;

    PoolTree()
    {
        const char* pictures[] = {"basn0g01.png", "basn2c16.png", "basn3p04.png", "basn4a08.png",
                                  "basn6a08.png", "ibasn6a16.png", "ftbbn3p08.png"};
        for (const char* name : pictures)
            Tree.CopyFrom(std::string("actions/") + name, SuiteFolder + name);
        Tree.File("actions/big.png", MakePng(256, 256));
        Tree.File("actions/broken.png", "no picture in here");
        // Opening a pipe for reading blocks while nobody writes to it, so a decoder that opened
        // this one like a plain file would hang the test.
        Tree.Fifo("actions/fifo.png");
        // A relative target counts from the link's own folder: from apps/ this one leads to
        // actions/basn6a08.png.
        Tree.Link("apps/relative.png", "../actions/basn6a08.png");
        Tree.Link("apps/absolute.png", Tree / "actions/big.png");
        Tree.Link("apps/dangling.png", "../actions/gone.png");
        Tree.Link("apps/to-broken.png", "../actions/broken.png");
        // Neither \xff nor \xe9 is valid UTF-8 here, and the target holds a line break, so the
        // name and the target must pass through as plain bytes.
        Tree.Link("apps/odd \xff target.png", "caf\xe9\n.png");
        // The target is 304 bytes long, more than the 255 that common file systems allow for a
        // name, so it leads nowhere but must still be reported whole.
        Tree.Link("apps/long.png", std::string(300, 'l') + ".png");
        ScanIconFiles(Tree.Root, WalkOptions(), Entries);
        // Added by hand because a scan lists only what exists. It must stay last: a later test
        // takes the final slot of a repeated list to be this entry.
        Entries.push_back(IconEntry{Tree / "apps/", "vanished.png"});
    }

    const DecodedEntry& Find(const std::vector<DecodedEntry>& results, const std::string& name) const
    {
        // The position in Entries is the position in results, so results must come from this very
        // list. With a repeated name the first one wins.
        for (size_t i = 0; i < Entries.size(); ++i)
            if (Entries[i].FileName == name)
                return results[i];
        // ADD_FAILURE marks the test as failed but does not leave the function; the first result
        // is returned only because a reference is needed.
        ADD_FAILURE() << "no entry " << name;
        return results.front();
    }
};

void ExpectSameResults(const std::vector<DecodedEntry>& a, const std::vector<DecodedEntry>& b)
{
    // The loop indexes b by the size of a, so unequal sizes must end the comparison here. An
    // ASSERT leaves only this function; the calling test goes on and still releases its results.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        const DecodedImage& x = a[i].Image;
        const DecodedImage& y = b[i].Image;
        // Must hold before the memcmp below, which tests only x for null.
        ASSERT_EQ(x.Pixels != nullptr, y.Pixels != nullptr);
        EXPECT_EQ(x.Width, y.Width);
        EXPECT_EQ(x.Height, y.Height);
        EXPECT_EQ(x.HasAlpha, y.HasAlpha);
        ASSERT_EQ(x.RowStride, y.RowStride);
        if (x.Pixels) {
            // The cast comes before the product, so the byte count is worked out in size_t and not
            // in int.
            EXPECT_EQ(0, memcmp(x.Pixels, y.Pixels, static_cast<size_t>(x.RowStride) * x.Height));
        }
        EXPECT_EQ(a[i].IsLink, b[i].IsLink);
        EXPECT_EQ(a[i].LinkTarget, b[i].LinkTarget);
    }
}

TEST(DecodePool, ParallelReadsEqualTheSerialOne)
{
    PoolTree tree;
    // Many copies of the tree's entries, so the workers really share the list.
    IconEntries entries;
    for (int i = 0; i < 40; ++i)
        entries.insert(entries.end(), tree.Entries.begin(), tree.Entries.end());
    std::vector<DecodedEntry> serial;
    // One thread gives the reference that each of the other thread counts is compared with, so it
    // is released only after the loop.
    DecodeAllEntries(entries, true, 1, serial);
    for (unsigned threads : {2u, 5u, 0u}) {
        SCOPED_TRACE(threads);
        std::vector<DecodedEntry> parallel;
        DecodeAllEntries(entries, true, threads, parallel);
        ExpectSameResults(serial, parallel);
        ReleaseDecodedEntries(parallel);
    }
    ReleaseDecodedEntries(serial);
}

TEST(DecodePool, LinkStepReportsLinksAndTheirExactTargets)
{
    PoolTree tree;
    std::vector<DecodedEntry> results;
    DecodeAllEntries(tree.Entries, true, 0, results);
    struct Case { const char* name; bool picture; bool link; std::string target; };
    // Picture and link are independent: absolute.png has both, big.png only a picture,
    // dangling.png only a link, and broken.png neither.
    const Case cases[] = {
        {"basn6a08.png", true, false, ""},
        {"big.png", true, false, ""},
        {"broken.png", false, false, ""},
        {"fifo.png", false, false, ""},
        {"relative.png", true, true, "../actions/basn6a08.png"},
        {"absolute.png", true, true, tree.Tree / "actions/big.png"},
        {"dangling.png", false, true, "../actions/gone.png"},
        {"to-broken.png", false, true, "../actions/broken.png"},
        {"odd \xff target.png", false, true, "caf\xe9\n.png"},
        {"long.png", false, true, std::string(300, 'l') + ".png"},
        {"vanished.png", false, false, ""},   // a failed status is not a link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedEntry& result = tree.Find(results, c.name);
        EXPECT_EQ(result.Image.Pixels != nullptr, c.picture);
        EXPECT_EQ(result.IsLink, c.link);
        EXPECT_EQ(result.LinkTarget, c.target);
    }
    // The size shows that the decoder followed the link: big.png, its target, was made 256 by 256.
    const DecodedImage& big = tree.Find(results, "absolute.png").Image;
    EXPECT_EQ(big.Width, 256);
    EXPECT_EQ(big.Height, 256);
    ReleaseDecodedEntries(results);
}

TEST(DecodePool, WithoutTheLinkStepNothingIsALink)
{
    PoolTree tree;
    std::vector<DecodedEntry> results;
    DecodeAllEntries(tree.Entries, false, 0, results);
    ASSERT_EQ(results.size(), tree.Entries.size());
    for (const DecodedEntry& result : results) {
        EXPECT_FALSE(result.IsLink);
        EXPECT_TRUE(result.LinkTarget.empty());
    }
    // Without the link step the link is still followed when the file is read; it is just not
    // reported as one.
    EXPECT_NE(tree.Find(results, "relative.png").Image.Pixels, nullptr);
    ReleaseDecodedEntries(results);
}

// The caller takes the slots in order while the workers still read, and owns what it
// takes; the run frees whatever was left when it goes (the leak checker sees the rest).
TEST(DecodePool, SlotsAreTakenInOrderWhileWorkersRead)
{
    PoolTree tree;
    IconEntries entries;
    for (int i = 0; i < 30; ++i)
        entries.insert(entries.end(), tree.Entries.begin(), tree.Entries.end());
    std::vector<DecodedEntry> expected;
    DecodeAllEntries(entries, true, 1, expected);

    std::vector<DecodedEntry> taken;
    {
        // The run ends with this block, before the comparison, so the pixels taken must outlive
        // it.
        DecodeRun run(entries, true, 4);
        EXPECT_EQ(run.WorkerCount(), 4u);
        for (size_t i = 0; i < entries.size(); ++i) {
            DecodedEntry& slot = run.WaitFor(i);
            taken.push_back(slot);
            // The copy in taken now holds the same pointer. Clearing the slot hands the pixels
            // over; otherwise the run would free them and ReleaseDecodedEntries would free them
            // again.
            slot.Image.Pixels = nullptr;
        }
    }
    ExpectSameResults(expected, taken);
    ReleaseDecodedEntries(taken);
    ReleaseDecodedEntries(expected);

    // Nothing is taken from this run, so the pictures in its slots are left for it to free.
    DecodeRun run(entries, true, 3);
    EXPECT_FALSE(run.WaitFor(entries.size() - 1).IsLink); // the vanished file
}

// Leaving the caller's scope by an exception, early, with the workers still reading:
// the run stops them and joins them (an unjoined thread would end the process) and
// frees the pictures the slots still hold.
TEST(DecodePool, AnExceptionInTheConsumerJoinsTheWorkers)
{
    PoolTree tree;
    IconEntries entries;
    for (int i = 0; i < 200; ++i)
        entries.insert(entries.end(), tree.Entries.begin(), tree.Entries.end());
    for (size_t stopAt : {size_t{0}, size_t{5}, entries.size() / 2}) {
        SCOPED_TRACE(stopAt);
        bool caught = false;
        try {
            DecodeRun run(entries, true, 4);
            // The loop has no end of its own: the throw ends it, and each stopAt lies below
            // entries.size(), so no index past the list is asked for.
            for (size_t i = 0;; ++i) {
                run.WaitFor(i);
                if (i == stopAt)
                    throw std::runtime_error("consumer failed");
            }
        } catch (const std::runtime_error&) {
            // The run was declared inside the try block, so its destructor has already finished
            // when control arrives here.
            caught = true;
        }
        EXPECT_TRUE(caught);
    }
}

// Pixels are kept only for the first rows and only up to the limit; every other picture
// is still decoded to its end, so its size is known and a damaged one gives none.
TEST(DecodePool, KeepingLimitsWhichPicturesHoldPixels)
{
    PoolTree tree;
    std::vector<DecodedEntry> all;
    DecodeAllEntries(tree.Entries, true, 0, all);
    PixelKeeping keeping;
    keeping.Rows = 6;
    // The limit is 16384 bytes. A picture of 256 by 256 needs at least 65536 even at one byte a
    // pixel, so big.png is over it in any row.
    keeping.Limit = 64 * 64 * 4;
    std::vector<DecodedEntry> some;
    DecodeAllEntries(tree.Entries, true, 0, some, keeping);
    ASSERT_EQ(all.size(), some.size());
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(tree.Entries[i].FileName);
        // HasPicture must not depend on the pixels: it stays true for a picture that was decoded
        // but not kept.
        EXPECT_EQ(some[i].HasPicture(), all[i].HasPicture());
        EXPECT_EQ(some[i].Image.Width, all[i].Image.Width);
        EXPECT_EQ(some[i].Image.Height, all[i].Image.Height);
        EXPECT_EQ(some[i].Image.HasAlpha, all[i].Image.HasAlpha);
        EXPECT_TRUE(SameFileStamp(some[i].ReadStamp, all[i].ReadStamp));
        size_t bytes = static_cast<size_t>(all[i].Image.RowStride) * all[i].Image.Height;
        // All three conditions are needed: row 5 can be kept but row 6 cannot, however small its
        // picture, and within the first six rows the size still decides.
        bool kept = all[i].HasPicture() && i < keeping.Rows && bytes <= keeping.Limit;
        EXPECT_EQ(some[i].Image.Pixels != nullptr, kept);
    }
    EXPECT_EQ(tree.Find(some, "absolute.png").Image.Width, 256);
    EXPECT_FALSE(tree.Find(some, "broken.png").HasPicture());
    EXPECT_NE(tree.Find(all, "big.png").ReadStamp.Identity.Inode, 0u);
    // There was no file to take a stamp from, so the inode stays 0.
    EXPECT_EQ(tree.Find(all, "vanished.png").ReadStamp.Identity.Inode, 0u);
    ReleaseDecodedEntries(all);
    ReleaseDecodedEntries(some);
}

TEST(DecodePool, EmptyListAndMoreThreadsThanEntries)
{
    IconEntries none;
    std::vector<DecodedEntry> results;
    DecodeAllEntries(none, true, 8, results);
    EXPECT_TRUE(results.empty());

    PoolTree tree;
    IconEntries one{tree.Entries.front()};
    // The same vector is used again after the empty run; it must end up with one slot, not one for
    // each of the 64 threads.
    DecodeAllEntries(one, true, 64, results);
    ASSERT_EQ(results.size(), 1u);
    ReleaseDecodedEntries(results);
    EXPECT_GE(DefaultDecodeThreads(), 1u);
}

} // namespace
