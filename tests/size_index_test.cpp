// The index of names per size folder and the file it picks for an icon in each size
// folder; what the sizes window reads of those files.
#include "audit/core/finding_detail.h"
#include "list/core/size_columns.h"
#include "list/core/pixel_cache.h"
#include "list/core/size_column_order.h"
#include "list/core/size_index_work.h"
#include "scan/core/size_index.h"
#include "temp_tree.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

const std::vector<std::string> Sizes{"16x16", "22x22", "32x32", "48x48"};

// kate.png at apps/ in 16x16; elsewhere in 22x22 (two places, the first by name taken);
// missing in 32x32; a link in 48x48.
void MakeTheme(TempTree& tree)
{
    tree.File("16x16/apps/kate.png", MakePng(16, 16));
    tree.File("16x16/apps/other.png", MakePng(16, 16));
    tree.File("22x22/zz/kate.png", MakePng(22, 22));
    tree.File("22x22/actions/kate.png", MakePng(20, 20));
    tree.File("32x32/apps/other.png", MakePng(32, 32));
    tree.File("48x48/real/kate-real.png", MakePng(48, 48));
    tree.Link("48x48/apps/kate.png", "../real/kate-real.png");
}

} // namespace

TEST(SizeIndex, ChoosesTheSamePlaceElseTheFirstOfThatName)
{
    TempTree tree;
    MakeTheme(tree);
    for (bool links : {false, true}) {
        SizeIndex index;
        BuildSizeIndex(tree.Root, Sizes, links, 2, index);
        ASSERT_TRUE(SizeIndexAnswers(index, tree.Root, links));
        EXPECT_FALSE(SizeIndexAnswers(index, tree.Root, !links));
        ASSERT_EQ(index.Sizes.size(), 4u);
        struct Case {
            size_t Size;
            SizePlace Place;
            const char* Folder;
        };
        const Case cases[] = {
            {0, SizePlace::SamePlace, "16x16/apps/"},
            {1, SizePlace::Elsewhere, "22x22/actions/"},
            {2, SizePlace::Missing, ""},
            {3, links ? SizePlace::SamePlace : SizePlace::Missing, links ? "48x48/apps/" : ""},
        };
        for (const Case& c : cases) {
            SizeChoice choice = ChooseSizeFile(index.Sizes[c.Size], "apps/", "kate.png");
            EXPECT_EQ(choice.Place, c.Place) << Sizes[c.Size] << " links " << links;
            if (c.Place != SizePlace::Missing) {
                EXPECT_EQ(choice.Entry.FolderPath, tree / c.Folder);
                EXPECT_EQ(choice.Entry.FileName, "kate.png");
            }
        }
        // a name is matched exactly, and a file at the top of a size folder has the subfolder ""
        EXPECT_EQ(ChooseSizeFile(index.Sizes[0], "apps/", "Kate.png").Place, SizePlace::Missing);
        EXPECT_EQ(ChooseSizeFile(index.Sizes[0], "", "kate.png").Place, SizePlace::Elsewhere);
    }
}

TEST(SizeIndex, SubfolderBelowTheSizeFolder)
{
    EXPECT_EQ(SubfolderBelow("/t/16x16/apps/", "/t/16x16/"), "apps/");
    EXPECT_EQ(SubfolderBelow("/t/16x16/", "/t/16x16/"), "");
    EXPECT_EQ(SubfolderBelow("/u/16x16/apps/", "/t/16x16/"), "");
}

// A base folder of 100,000 subfolders: only the first are walked and indexed, and the
// index says how many there are.
TEST(SizeIndex, IndexesAtMostTheFirstColumns)
{
    TempTree tree;
    std::vector<std::string> many;
    for (size_t i = 0; i < 100000; ++i) {
        many.push_back("s" + std::to_string(100000 + i));
        if (i < MaxSizeColumns + 10)
            tree.Folder(many.back());
    }
    tree.File(many.front() + "/a.png", MakePng(4, 4));
    SizeIndex index;
    BuildSizeIndex(tree.Root, many, false, 0, index);
    EXPECT_EQ(index.Sizes.size(), MaxSizeColumns);
    EXPECT_EQ(index.SizeCount, many.size());
    EXPECT_EQ(index.Sizes.back().Name, many[MaxSizeColumns - 1]);
    EXPECT_EQ(ChooseSizeFile(index.Sizes[0], "", "a.png").Place, SizePlace::SamePlace);
}

// Of many size folders the columns are the theme's own sizes in the order of their side,
// not the first by name (10000x10000, 1000x1000, ...): those index.theme lists, then those
// whose name names a size, then the rest.
TEST(SizeIndex, TheColumnsAreTheThemesOwnSizesInSizeOrder)
{
    TempTree tree;
    tree.File("index.theme", "[Icon Theme]\nName=t\nDirectories=256x256/apps,scalable/apps,16x16/apps,22x22/apps,"
                             "actions\nScaledDirectories=16x16@2x/apps\n"
                             "[256x256/apps]\nSize=256\n[scalable/apps]\nSize=16\nType=Scalable\n"
                             "[16x16/apps]\nSize=16\n[22x22/apps]\nSize=22\n[actions]\nSize=8\n"
                             "[16x16@2x/apps]\nSize=16\nScale=2\n");
    std::vector<std::string> folders{"actions", "icons", "scalable"};
    for (int side = 1; side <= 100; ++side)
        folders.push_back(std::to_string(side * 100) + "x" + std::to_string(side * 100));
    for (const char* own : {"16x16", "16x16@2x", "22x22", "256x256"})
        folders.push_back(own);
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> ordered = OrderSizeColumns(tree.Root, folders);
    ASSERT_EQ(ordered.size(), folders.size());
    const std::vector<std::string> first{"actions", "16x16", "22x22", "16x16@2x", "256x256", "scalable",
                                         "100x100", "200x200"};
    EXPECT_EQ(std::vector<std::string>(ordered.begin(), ordered.begin() + 8), first);
    EXPECT_EQ(ordered[MaxSizeColumns - 1], "5800x5800");
    EXPECT_EQ(ordered.back(), "icons");
    // without an index.theme, the names alone
    TempTree bare;
    std::vector<std::string> some{"1000x1000", "32", "48x48@2", "48x48", "apps"};
    EXPECT_EQ(OrderSizeColumns(bare.Root, some), (std::vector<std::string>{"32", "48x48", "48x48@2", "1000x1000", "apps"}));
}

// The index built on a worker is the one built here, of the folders in the window's order,
// and says so once done.
TEST(SizeIndex, BuiltOnAWorkerInTheWindowsOrder)
{
    TempTree tree;
    MakeTheme(tree);
    auto work = std::make_shared<SizeIndexWork>();
    work->BaseFolder = tree.Root;
    work->SizeFolders = {"48x48", "apps-extra", "22x22", "16x16"};
    tree.Folder("apps-extra");
    std::atomic<int> calls{0};
    StartSizeIndexWork(work, [&](SizeIndexWork& done) {
        EXPECT_EQ(&done, work.get());
        ++calls;
    });
    ASSERT_TRUE(WaitForSizeIndexWork(*work, std::chrono::seconds(60)));
    while (calls.load() == 0)
        std::this_thread::yield();
    const SizeIndex& index = work->Index;
    ASSERT_EQ(index.Sizes.size(), 4u);
    EXPECT_EQ(index.SizeCount, 4u);
    EXPECT_EQ(index.Sizes[0].Name, "16x16");
    EXPECT_EQ(index.Sizes[3].Name, "apps-extra");
    EXPECT_EQ(ChooseSizeFile(index.Sizes[2], "apps/", "kate.png").Place, SizePlace::Missing);
    EXPECT_EQ(ChooseSizeFile(index.Sizes[0], "apps/", "kate.png").Place, SizePlace::SamePlace);
}

TEST(SizeColumns, PicturesSizesLinksAndFindings)
{
    TempTree tree;
    MakeTheme(tree);
    SizeIndex index;
    BuildSizeIndex(tree.Root, Sizes, true, 0, index);
    std::vector<SizeColumn> columns;
    ReadSizeColumns(index, "apps/", "kate.png", 96u << 20, 0, columns);
    ASSERT_EQ(columns.size(), 4u);
    std::vector<CheckFindings> findings;
    FindSizeColumnFindings(SizeFindingsSources(columns), 0, findings);
    ASSERT_EQ(findings.size(), 4u);
    EXPECT_EQ(columns[0].SizeName, "16x16");
    EXPECT_EQ(columns[0].Result.Image.Width, 16);
    EXPECT_NE(columns[0].Result.Image.Pixels, nullptr);
    EXPECT_TRUE(findings[0].empty());
    // 20 × 20 in a 22x22 folder: the audit's size-mismatch, as the list's audit says it
    EXPECT_EQ(columns[1].Result.Image.Width, 20);
    ASSERT_EQ(findings[1].size(), 1u);
    EXPECT_EQ(findings[1][0].Kind, FindingKind::SizeMismatch);
    EXPECT_EQ(FindingDetail(findings[1][0]), "20x20, expected 22x22");
    EXPECT_EQ(columns[2].Choice.Place, SizePlace::Missing);
    EXPECT_FALSE(columns[2].Result.HasPicture());
    EXPECT_TRUE(columns[3].Result.IsLink);
    EXPECT_EQ(columns[3].Result.LinkTarget, "../real/kate-real.png");
    EXPECT_EQ(columns[3].Result.Image.Width, 48);
    ReleaseSizeColumns(columns);
    EXPECT_TRUE(columns.empty());
}

// A fifo, a dangling link and a picture larger than its share of the budget: nothing
// blocks, the fifo and the link give no picture and say why, the large picture is
// decoded to its end for its size but its pixels are not kept.
TEST(SizeColumns, HostileFilesStayWithinTheBudget)
{
    TempTree tree;
    tree.Fifo("16x16/apps/kate.png");
    tree.Link("22x22/apps/kate.png", "../nowhere/none.png");
    tree.File("32x32/apps/kate.png", MakeCheckerPng(2048, 0));
    tree.File("48x48/apps/kate.png", MakePng(48, 48));
    SizeIndex index;
    BuildSizeIndex(tree.Root, Sizes, true, 0, index);
    std::vector<SizeColumn> columns;
    size_t budget = PictureBytes(2048, 2048, false) * 2;   // a quarter each: the large one is over
    ReadSizeColumns(index, "apps/", "kate.png", budget, 0, columns);
    ASSERT_EQ(columns.size(), 4u);
    // the window's way: on a thread of their own, told when done
    std::atomic<bool> told{false};
    SizeFindingsRun run(SizeFindingsSources(columns), [&] { told = true; });
    // the run is done before it tells, on its own thread
    while (!told)
        std::this_thread::yield();
    EXPECT_TRUE(run.Done());
    const std::vector<CheckFindings>& findings = run.Findings();
    EXPECT_FALSE(columns[0].Result.HasPicture());
    ASSERT_FALSE(findings[0].empty());
    EXPECT_EQ(findings[0][0].Kind, FindingKind::SpecialFile);
    EXPECT_FALSE(columns[1].Result.HasPicture());
    ASSERT_FALSE(findings[1].empty());
    EXPECT_EQ(findings[1][0].Kind, FindingKind::DanglingLink);
    EXPECT_EQ(columns[2].Result.Image.Width, 2048);
    EXPECT_EQ(columns[2].Result.Image.Pixels, nullptr);
    EXPECT_NE(columns[3].Result.Image.Pixels, nullptr);
    ReleaseSizeColumns(columns);
}
