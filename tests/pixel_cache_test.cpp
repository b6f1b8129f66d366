// Tests of the pixel cache and of the loader that fills it for the rows on screen.
#include "list/core/picture_loader.h"
#include "list/core/pixel_cache.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A picture of width x 1 RGBA pixels: 4 * width bytes.
PicturePtr MakeStrip(int width)
{
    DecodedImage image;
    image.Width = width;
    image.Height = 1;
    image.HasAlpha = true;
    image.RowStride = 4 * width;
    image.Pixels = static_cast<unsigned char*>(calloc(1, static_cast<size_t>(image.RowStride)));
    return std::make_shared<const Picture>(image);
}

std::vector<size_t> HeldRows(const PixelCache& cache, size_t upTo)
{
    std::vector<size_t> rows;
    for (size_t row = 0; row < upTo; ++row)
        if (cache.Holds(row))
            rows.push_back(row);
    return rows;
}

TEST(PixelCache, TheLeastRecentlyDrawnGoFirst)
{
    PixelCache cache(300);   // three strips of 100 bytes
    for (size_t row = 0; row < 3; ++row)
        cache.Insert(row, MakeStrip(25));
    EXPECT_EQ(cache.HeldBytes(), 300u);
    ASSERT_NE(cache.Find(0), nullptr);   // row 0 drawn: now row 1 is the oldest
    cache.Insert(3, MakeStrip(25));
    EXPECT_EQ(HeldRows(cache, 5), (std::vector<size_t>{0, 2, 3}));
    cache.Insert(4, MakeStrip(50));      // 200 bytes: two have to go
    EXPECT_EQ(HeldRows(cache, 5), (std::vector<size_t>{3, 4}));
    EXPECT_EQ(cache.HeldBytes(), 300u);
    cache.Insert(3, MakeStrip(10));      // the same row again replaces its picture
    EXPECT_EQ(cache.HeldBytes(), 240u);
    EXPECT_EQ(HeldRows(cache, 5).size(), 2u);
    EXPECT_EQ(cache.Find(1), nullptr);
}

TEST(PixelCache, RowsOnScreenStayAndWhatDoesNotFitBesideThemGoes)
{
    PixelCache cache(100);
    cache.Insert(7, MakeStrip(100));     // 400 bytes, alone over the budget
    EXPECT_TRUE(cache.Holds(7));
    cache.Protect(0, 2);
    for (size_t row = 0; row < 3; ++row)
        cache.Insert(row, MakeStrip(25));
    // the rows on screen together exceed the budget and still all stay
    EXPECT_EQ(HeldRows(cache, 8), (std::vector<size_t>{0, 1, 2}));
    cache.Insert(5, MakeStrip(10));      // fetched ahead: no room beside the rows on screen
    EXPECT_EQ(HeldRows(cache, 8), (std::vector<size_t>{0, 1, 2}));
    cache.Protect(1, 1);
    cache.Insert(5, MakeStrip(25));      // rows 0 and 2 go, and still 5 does not fit
    EXPECT_EQ(HeldRows(cache, 8), (std::vector<size_t>{1}));
    EXPECT_EQ(cache.HeldBytes(), 100u);
    cache.Protect(6, 6);
    cache.Insert(6, MakeStrip(100));     // on screen and larger than the budget: stays
    EXPECT_EQ(HeldRows(cache, 8), (std::vector<size_t>{6}));
}

TEST(PixelCache, APictureOutOfTheCacheStaysValidForItsHolder)
{
    PixelCache cache(100);
    cache.Insert(0, MakeStrip(25));
    PicturePtr drawn = cache.Find(0);
    cache.Insert(1, MakeStrip(25));
    EXPECT_FALSE(cache.Holds(0));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->Image.Width, 25);
    EXPECT_EQ(drawn->Image.Pixels[99], 0);   // the sanitizers catch a freed buffer
}

// Workers inserting while a drawer finds and protects: the budget holds whatever the
// interleaving (and ThreadSanitizer sees every access).
TEST(PixelCache, ManyThreadsKeepTheBudget)
{
    constexpr size_t Budget = 40 * 400;
    PixelCache cache(Budget);
    std::atomic<bool> stop{false};
    std::vector<std::thread> inserters;
    for (int t = 0; t < 4; ++t)
        inserters.emplace_back([&cache, t] {
            for (size_t i = 0; i < 3000; ++i)
                cache.Insert((i * 7 + static_cast<size_t>(t)) % 500, MakeStrip(100));
        });
    std::thread drawer([&] {
        size_t first = 0;
        while (!stop.load()) {
            cache.Protect(first, first + 5);
            for (size_t row = first; row <= first + 5; ++row) {
                PicturePtr picture = cache.Find(row);
                if (picture) {
                    EXPECT_EQ(picture->Bytes(), 400u);
                }
            }
            first = (first + 3) % 490;
        }
    });
    for (std::thread& inserter : inserters)
        inserter.join();
    stop.store(true);
    drawer.join();
    EXPECT_LE(cache.HeldBytes(), Budget + 6 * 400);
    EXPECT_EQ(cache.HeldBytes(), HeldRows(cache, 500).size() * 400);
}

// A tree of pictures of known sizes and what the first pass saw of them.
struct LoaderTree {
    TempTree Tree;
    std::vector<PictureSource> Sources;

    explicit LoaderTree(int count)
    {
        for (int i = 0; i < count; ++i)
            Tree.File("p" + std::to_string(i) + ".png", MakePng(16 + i % 5, 8));
        Tree.File("broken.png", "no picture");
        IconEntries entries;
        for (int i = 0; i < count; ++i)
            entries.push_back(IconEntry{Tree.Root, "p" + std::to_string(i) + ".png"});
        entries.push_back(IconEntry{Tree.Root, "broken.png"});
        std::vector<DecodedEntry> results;
        DecodeAllEntries(entries, false, 0, results, PixelKeeping{0, 0});
        for (size_t i = 0; i < entries.size(); ++i) {
            PictureSource source;
            source.Entry = entries[i];
            source.ReadStamp = results[i].ReadStamp;
            source.Width = results[i].Image.Width;
            source.Height = results[i].Image.Height;
            source.HasAlpha = results[i].Image.HasAlpha;
            Sources.push_back(source);
        }
        ReleaseDecodedEntries(results);
    }
};

// Until count rows have been delivered since the last call, arrived or gone; what was
// delivered is in arrived and gone, as TakeDelivered gives it.
bool WaitForDelivered(PictureLoader& loader, size_t count, std::vector<size_t>& arrived, std::vector<size_t>& gone)
{
    arrived.clear();
    gone.clear();
    for (int i = 0; i < 10000 && arrived.size() + gone.size() < count; ++i) {
        std::vector<size_t> newlyArrived, newlyGone;
        loader.TakeDelivered(newlyArrived, newlyGone);
        arrived.insert(arrived.end(), newlyArrived.begin(), newlyArrived.end());
        gone.insert(gone.end(), newlyGone.begin(), newlyGone.end());
        if (arrived.size() + gone.size() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return arrived.size() + gone.size() >= count;
}

// Until the rows first to last are all held.
bool WaitForHeld(PictureLoader& loader, size_t first, size_t last)
{
    auto held = [&] {
        for (size_t row = first; row <= last; ++row)
            if (!loader.Cache().Holds(row))
                return false;
        return true;
    };
    for (int i = 0; i < 10000 && !held(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return held();
}

TEST(PictureLoader, RowsOnScreenAndAroundThemArriveWithTheirPixels)
{
    LoaderTree tree(40);
    std::atomic<int> wakes{0};
    PictureLoader loader(tree.Sources, 64u << 20, 3, [&] { ++wakes; });
    loader.Show(10, 14);
    std::vector<size_t> arrived, gone;
    ASSERT_TRUE(WaitForDelivered(loader, 15, arrived, gone));
    EXPECT_GE(wakes.load(), 1);
    EXPECT_TRUE(gone.empty());
    // five on screen, and as many again on each side
    EXPECT_EQ(HeldRows(loader.Cache(), 41), (std::vector<size_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                                16, 17, 18, 19}));
    EXPECT_EQ(arrived.size(), 15u);
    for (size_t row : {size_t{5}, size_t{12}, size_t{19}}) {
        PicturePtr picture = loader.Cache().Find(row);
        ASSERT_NE(picture, nullptr);
        DecodedImage fresh;
        ASSERT_TRUE(DecodePngFile(tree.Sources[row].Entry.FolderPath + tree.Sources[row].Entry.FileName, fresh));
        ASSERT_EQ(picture->Image.Width, fresh.Width);
        EXPECT_EQ(0, memcmp(picture->Image.Pixels, fresh.Pixels, picture->Bytes()));
        ReleaseDecodedImage(fresh);
    }
    // what is held is not fetched again; a row without a picture never is
    loader.Show(38, 40);
    ASSERT_TRUE(WaitForDelivered(loader, 5, arrived, gone));
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<size_t>{35, 36, 37, 38, 39}));
    loader.Show(12, 13);
    ASSERT_TRUE(WaitForDelivered(loader, 0, arrived, gone));
    EXPECT_TRUE(arrived.empty());
}

TEST(PictureLoader, AFileChangedSinceTheFirstPassShowsNoPicture)
{
    LoaderTree tree(6);
    tree.Tree.File("p1.png", MakePng(40, 40));               // another size
    tree.Tree.File("p2.png", "not a picture any more");
    std::remove((tree.Tree / "p3.png").c_str());
    tree.Tree.File("p3.png", MakePng(16 + 3, 8));            // same picture, new file
    // a change of mode or a new hard link leaves the bytes as they were: still shown
    ASSERT_EQ(chmod((tree.Tree / "p4.png").c_str(), 0600), 0);
    ASSERT_EQ(link((tree.Tree / "p5.png").c_str(), (tree.Tree / "p5-again").c_str()), 0);
    PictureLoader loader(tree.Sources, 64u << 20, 2, nullptr);
    loader.Show(0, 5);
    std::vector<size_t> arrived, gone;
    ASSERT_TRUE(WaitForDelivered(loader, 6, arrived, gone));
    std::sort(arrived.begin(), arrived.end());
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(arrived, (std::vector<size_t>{0, 4, 5}));
    EXPECT_EQ(gone, (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(loader.Cache().Find(1), nullptr);
    loader.Show(0, 5);   // a gone row is not fetched again
    ASSERT_TRUE(WaitForDelivered(loader, 0, arrived, gone));
    EXPECT_TRUE(arrived.empty());
    EXPECT_TRUE(gone.empty());
}

// A file replaced after the fill by a far larger picture of the same name, and one whose
// header was rewritten in place with its time of change put back: neither is decoded to
// its end, and neither shows a picture.
TEST(PictureLoader, AChangedFileIsNotDecodedToItsEnd)
{
    LoaderTree tree(3);
    const std::string larger = MakeCheckerPng(MaxPictureSide, 0, 0);
    ASSERT_GT(larger.size(), 2u << 20);
    std::remove((tree.Tree / "p0.png").c_str());
    tree.Tree.File("p0.png", larger);
    const std::string forgedPath = tree.Tree / "p1.png";
    struct stat before;
    ASSERT_EQ(stat(forgedPath.c_str(), &before), 0);
    std::string forged = WithHeaderSize(MakePng(16 + 1, 8), MaxPictureSide, MaxPictureSide);
    int fd = open(forgedPath.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, forged.data(), forged.size(), 0), static_cast<ssize_t>(forged.size()));
    close(fd);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, forgedPath.c_str(), times, 0), 0);

    unsigned long long readBefore = BytesReadSoFar();
    PictureLoader loader(tree.Sources, 256u << 20, 2, nullptr);
    loader.Show(0, 2);
    std::vector<size_t> arrived, gone;
    ASSERT_TRUE(WaitForDelivered(loader, 3, arrived, gone));
    EXPECT_LT(BytesReadSoFar() - readBefore, 64u << 10);
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(arrived, (std::vector<size_t>{2}));
    EXPECT_EQ(gone, (std::vector<size_t>{0, 1}));
}

// Scrolling through many pictures under a small budget: the held pixels stay within the
// budget plus the rows on screen, and the loader goes with work still queued.
TEST(PictureLoader, ScrollingKeepsTheBudgetAndLeavingJoins)
{
    LoaderTree tree(200);
    const size_t budget = 20 * PictureBytes(20, 8, true);
    {
        PictureLoader loader(tree.Sources, budget, 4, nullptr);
        for (size_t first = 0; first < 190; first += 7) {
            loader.Show(first, first + 4);
            ASSERT_TRUE(WaitForHeld(loader, first, first + 4));
            for (size_t row = first; row <= first + 4; ++row)
                EXPECT_TRUE(loader.Cache().Holds(row)) << row;
            EXPECT_LE(loader.Cache().HeldBytes(), budget + 5 * PictureBytes(20, 8, true));
        }
        PictureLoader leaving(tree.Sources, budget, 4, nullptr);
        leaving.Show(0, 150);
    }
}

} // namespace
