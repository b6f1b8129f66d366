// Tests of the theme audit: its rules, and its whole output over a tree of every kind.
#include "audit/core/finding_detail.h"
#include "audit/core/row_findings.h"
#include "list/core/decode_pool.h"
#include "scan/core/stand_ins.h"
#include "audit/core/check_findings.h"
#include "audit/core/content_hash.h"
#include "scan/core/link_target.h"
#include "audit/core/file_check.h"
#include "audit/core/path_escape.h"
#include "audit/core/report_formats.h"
#include "audit/core/size_folder_rule.h"
#include "audit/core/theme_check.h"
#include "check_run.h"
#include "report_read_back.h"
#include "scan/core/walker.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

namespace {

TEST(ThemeCheckRules, EscapesWhatIsNotPrintableUtf8)
{
    struct Case { std::string bytes; const char* escaped; };
    const Case cases[] = {
        {"apps/edit-copy.png", "apps/edit-copy.png"},
        {"back\\slash", "back\\\\slash"},
        {"new\nline\ttab\rret", "new\\nline\\ttab\\rret"},
        {std::string("nul\0.png", 8), "nul\\x00.png"},
        {"\x1b\x7f", "\\x1B\\x7F"},
        {"caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x98\x80"},
        {"latin-1 caf\xe9", "latin-1 caf\\xE9"},
        {"C1 \xc2\x85", "C1 \\xC2\\x85"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"cut \xe2\x80", "cut \\xE2\\x80"},
        {"above U+10FFFF \xf4\x90\x80\x80", "above U+10FFFF \\xF4\\x90\\x80\\x80"},
        // what breaks or reorders a line, by its code point; its neighbours as they are
        {"line\xe2\x80\xa8sep", "line\\u2028sep"},
        {"para\xe2\x80\xa9sep", "para\\u2029sep"},
        {"gnp.\xe2\x80\xae" "exe", "gnp.\\u202Eexe"},
        {"zero\xe2\x80\x8b" "width \xef\xbb\xbf" "bom", "zero\\u200Bwidth \\uFEFFbom"},
        {"\xd8\x9c \xe2\x81\xa6 \xe2\x81\xa9 \xe2\x80\x8f", "\\u061C \\u2066 \\u2069 \\u200F"},
        {"\xe2\x80\xa7 \xe2\x80\xaf \xe2\x80\x8a \xe2\x81\xaa", "\xe2\x80\xa7 \xe2\x80\xaf \xe2\x80\x8a \xe2\x81\xaa"},
        {"\\u2028", "\\\\u2028"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeBytes(c.bytes), c.escaped);
}

TEST(ThemeCheckRules, EscapedBytesComeBackExactlyOnOneLine)
{
    std::mt19937 random(12);
    std::vector<std::string> samples;
    for (int length = 1; length < 400; ++length) {
        std::string bytes;
        for (int i = 0; i < length; ++i)
            bytes += static_cast<char>(random() % 4 == 0 ? 0x80 + random() % 0x80 : random() % 0x100);
        samples.push_back(bytes);
    }
    for (const std::string& bytes : samples) {
        std::string escaped = EscapeBytes(bytes);
        EXPECT_EQ(escaped.find_first_of("\t\n\r", 0), std::string::npos);
        EXPECT_EQ(Unescaped(escaped), bytes);
    }
}

// Names made of pieces that an escape could get wrong: every line break a reader may
// split at (the line and paragraph separators, NEL), a right-to-left override, text that
// looks like an escape, cut-off sequences.
TEST(ThemeCheckRules, LineBreakingCharactersComeBackExactlyFromOneLine)
{
    const std::string pieces[] = {"\xe2\x80\xa8", "\xe2\x80\xa9", "\xc2\x85", "\xe2\x80\xae", "\xef\xbb\xbf",
                                  "\xe2\x80\x8b", "\xd8\x9c", "\\u", "u2028", "\xe2\x80", "\xe2", "a", "\x0b\x0c"};
    std::mt19937 random(20);
    for (int sample = 0; sample < 2000; ++sample) {
        std::string bytes;
        for (int i = 0, length = 1 + static_cast<int>(random() % 12); i < length; ++i)
            bytes += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        std::string escaped = EscapeBytes(bytes);
        for (const char* lineBreak : {"\n", "\r", "\x0b", "\x0c", "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xae"})
            EXPECT_EQ(escaped.find(lineBreak), std::string::npos) << escaped;
        EXPECT_EQ(Unescaped(escaped), bytes) << escaped;
    }
}

// The audit writes as codes exactly the characters the window shows as codes.
TEST(ThemeCheckRules, EscapesTheCharactersTheWindowShowsAsCodes)
{
    for (uint32_t point = 0xA0; point < 0x10000; ++point) {
        if (point >= 0xD800 && point <= 0xDFFF)
            continue;
        bool shownAsCode = StandInFor(point).rfind("<U+", 0) == 0;
        bool escapedAsCode = EscapeBytes(Utf8Of(point)).rfind("\\u", 0) == 0;
        EXPECT_EQ(escapedAsCode, shownAsCode) << std::hex << point;
    }
}

// Each format's own escape, on bytes the audit's escape would have taken away before.
TEST(ThemeCheckRules, EachFormatEscapesItsOwnCharacters)
{
    using namespace std::string_literals;
    struct Case { std::string text, json, data, property, uri; };
    const Case cases[] = {
        {"a.png", "\"a.png\"", "a.png", "a.png", "a.png"},
        {"q\"b\\", "\"q\\\"b\\\\\"", "q\"b\\", "q\"b\\", "q%22b%5C"},
        {"%0A %", "\"%0A %\"", "%250A %25", "%250A %25", "%250A%20%25"},
        {"cr\rlf\n", "\"cr\\u000Dlf\\u000A\"", "cr%0Dlf%0A", "cr%0Dlf%0A", "cr%0Dlf%0A"},
        {"a:b,c", "\"a:b,c\"", "a:b,c", "a%3Ab%2Cc", "a%3Ab%2Cc"},
        {"t\tn\0"s, "\"t\\u0009n\\u0000\"", "t\tn\0"s, "t\tn\0"s, "t%09n%00"},
        {"dir/caf\xc3\xa9~-_.", "\"dir/caf\xc3\xa9~-_.\"", "dir/caf\xc3\xa9~-_.", "dir/caf\xc3\xa9~-_.",
         "dir/caf%C3%A9~-_."},
        {"latin\xe9", "\"latin\xe9\"", "latin\xe9", "latin\xe9", "latin%E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonString(c.text), c.json);
        EXPECT_EQ(GithubData(c.text), c.data);
        EXPECT_EQ(GithubProperty(c.text), c.property);
        EXPECT_EQ(UriPath(c.text), c.uri);
    }
}

TEST(ThemeCheckRules, ContentHashIsSipHashInAnyPieces)
{
    const uint64_t key[2] = {0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
    unsigned char message[64];
    for (unsigned i = 0; i < sizeof message; ++i)
        message[i] = static_cast<unsigned char>(i);
    // the reference vectors of SipHash-2-4 for the messages 00, 00 01, ... of these lengths
    struct Case { size_t length; uint64_t hash; };
    const Case cases[] = {{0, 0x726fdb47dd0e0e31ull}, {15, 0xa129ca6149be45e5ull}};
    for (const Case& c : cases) {
        for (size_t split = 0; split <= c.length; ++split) {
            ContentHasher hasher(key);
            hasher.Add(message, split);
            hasher.Add(message + split, c.length - split);
            EXPECT_EQ(hasher.Finish(), c.hash) << c.length << " split at " << split;
        }
    }
    ContentHasher whole(key), inBytes(key);
    whole.Add(message, sizeof message);
    for (unsigned char byte : message)
        inBytes.Add(&byte, 1);
    EXPECT_EQ(inBytes.Finish(), whole.Finish());
    ContentHasher ownKey;
    ownKey.Add(message, sizeof message);
    EXPECT_NE(ownKey.Finish(), whole.Finish()) << "each run draws its own key";
}

TEST(ThemeCheckRules, SizeFolderNames)
{
    struct Case { const char* name; long long side; };
    const Case cases[] = {
        {"32x32", 32}, {"32x32@2x", 64}, {"48", 48}, {"24@3x", 72}, {"256x256", 256},
        // hicolor's scaled folders have no x after the scale
        {"32x32@2", 64}, {"16@2", 32},
        {"32x24", 0}, {"32x", 0}, {"x32", 0}, {"32x32@x", 0}, {"32x32@0x", 0}, {"32x32@2y", 0},
        {"0x0", 0}, {"scalable", 0}, {"32X32", 0}, {"32x32 ", 0}, {"", 0}, {"1234567890", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SideNamedBy(c.name), c.side) << c.name;
}

TEST(ThemeCheckRules, NearestSizeFolderAndSpriteSheets)
{
    struct Case { const char* folder; int width, height; bool mismatch; long long expected; };
    const Case cases[] = {
        {"/t/32x32/apps/", 32, 32, false, 32},
        {"/t/32x32/apps/", 24, 24, true, 32},
        {"/t/32x32/apps/", 32, 31, true, 32},
        {"/t/32x32@2x/apps/", 64, 64, false, 64},
        {"/t/32x32@2x/apps/", 32, 32, true, 64},
        {"/t/16x16@2/apps/", 8, 8, true, 32},
        {"/t/16x16@2/apps/", 32, 32, false, 32},
        {"/t/apps/48/", 48, 48, false, 48},
        {"/t/16x16/sub/22x22/", 22, 22, false, 22},     // the nearest one counts
        {"/t/scalable/apps/", 100, 7, false, 0},
        {"/t/32x32/animations/", 256, 128, false, 32},   // a sprite sheet of 32 frames
        {"/t/32x32/animations/", 32, 32, false, 32},
        {"/t/32x32/animations/", 100, 32, true, 32},
        {"/t/32x32/apps/", 256, 128, true, 32},          // frames only below animations
        {"/t/32x32/animations/", 64, 32, false, 32},
    };
    for (const Case& c : cases) {
        long long expected = -1;
        EXPECT_EQ(IsSizeMismatch(c.folder, c.width, c.height, expected), c.mismatch)
            << c.folder << " " << c.width << "x" << c.height;
        EXPECT_EQ(expected, c.expected) << c.folder;
    }
}

// Over a range of sides a picture must also be square, but for the frames of a sprite sheet.
TEST(ThemeCheckRules, PicturesOfARangeAreSquare)
{
    struct Case { const char* folder; int width, height; bool outside, onlyNotSquare; };
    const Case cases[] = {
        {"/t/22x22/apps/", 22, 22, false, false},
        {"/t/22x22/apps/", 24, 20, true, true},
        {"/t/22x22/apps/", 26, 22, true, false},
        {"/t/22x22/animations/", 44, 22, false, false},
        {"/t/22x22/animations/", 24, 20, true, true},
    };
    const SideRange sides{20, 24, 22};
    for (const Case& c : cases) {
        EXPECT_EQ(IsOutsideSides(c.folder, sides, c.width, c.height), c.outside) << c.folder << c.width;
        EXPECT_EQ(IsOnlyNotSquare(c.folder, sides, c.width, c.height), c.onlyNotSquare) << c.folder << c.width;
    }
}

TEST(ThemeCheckRules, LinkTargetsResolveByName)
{
    struct Case { const char* folder; const char* text; const char* target; };
    const Case cases[] = {
        {"/t/32x32/apps", "edit-copy.png", "/t/32x32/apps/edit-copy.png"},
        {"/t/32x32/apps", "../actions/./x.png", "/t/32x32/actions/x.png"},
        {"/t/32x32/apps", "../../../x.png", "/x.png"},
        {"/t/32x32/apps", "../../../../../x.png", "/x.png"},
        {"/t/32x32/apps", "/etc/alternatives//x.png", "/etc/alternatives/x.png"},
        {"/t/32x32/apps", "/usr/../t/x.png", "/t/x.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveLinkTarget(c.folder, c.text), c.target) << c.text;
}

// The same picture in other bytes: a tEXt chunk after the header.
std::string Variant(const std::string& png, const std::string& text)
{
    std::string data = "Comment";
    data += '\0';
    data += text;
    std::string chunk(4, '\0');
    for (size_t i = 0; i < 4; ++i)
        chunk[i] = static_cast<char>(data.size() >> (24 - 8 * i));
    chunk += "tEXt" + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4));
    for (size_t i = 0; i < 4; ++i)
        chunk += static_cast<char>(crc >> (24 - 8 * i));
    return png.substr(0, 33) + chunk + png.substr(33);
}

void MakeSocket(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
}

// One case of every kind, and beside them files that must not be reported.
struct KindsTree {
    TempTree Tree;
    std::string Theme = Tree / "theme";

    KindsTree()
    {
        std::string good = MakePng(32, 32);
        Tree.File("theme/32x32/apps/good.png", good);
        Tree.Link("theme/32x32/apps/good-link.png", "good.png");
        Tree.Link("theme/32x32/apps/other-folder.png", "../places/folder.png");
        Tree.File("theme/32x32/places/folder.png", Variant(good, "folder"));
        Tree.File("theme/32x32/apps/real-folder.png/inside.png", Variant(good, "inside"));
        Tree.File("theme/32x32@2x/apps/good.png", MakePng(64, 64));
        Tree.File("theme/32x32/animations/process-working.png", MakePng(256, 128));
        Tree.File("theme/scalable/apps/any-size.png", MakePng(100, 7));
        Tree.File("theme/32x32/apps/notes.txt", "not a png name");

        Tree.Link("theme/32x32/apps/dangling.png", "../nowhere/none.png");
        Tree.Link("theme/32x32/apps/loop-a.png", "loop-b.png");
        Tree.Link("theme/32x32/apps/loop-b.png", "loop-a.png");
        Tree.File("outside/real.png", good);
        Tree.Link("theme/32x32/apps/outside.png", Tree / "outside/real.png");
        Tree.Fifo("theme/32x32/apps/fifo.png");
        MakeSocket(Tree / "theme/32x32/apps/socket.png");
        Tree.Link("theme/32x32/apps/folder-link.png", "../places");
        Tree.Link("theme/32x32/apps/device.png", "/dev/null");
        Tree.File("theme/32x32/apps/text.png", "hello");
        Tree.File("theme/32x32/apps/cut.png", good.substr(0, good.size() - 20));
        Tree.Link("theme/32x32/apps/to-cut.png", "cut.png");
        Tree.File("theme/32x32/apps/bad-crc.png", WithIdatCrcWrong(good));
        Tree.File("theme/32x32/apps/huge.png", WithHeaderSize(good, 5000, 5000));
        Tree.File("theme/32x32/apps/small.png", MakePng(24, 24));
        Tree.File("theme/32x32/apps/zcopy.png", good);
        link((Tree / "theme/32x32/apps/good.png").c_str(), (Tree / "theme/32x32/apps/zhard.png").c_str());
        Tree.File("theme/32x32/apps/tab\there\xe9.png", "x");
    }
};

TEST(ThemeCheck, ReportsEveryKindAndNothingElse)
{
    KindsTree kinds;
    const std::string apps = kinds.Theme + "/32x32/apps/";
    CheckRun run = Check({kinds.Theme});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "glimmerbox: 25 PNG files, 17 problems: 3 damaged, 1 dangling-link, 1 duplicate, "
                       "2 link-loop, 2 link-outside, 2 not-png, 1 size-mismatch, 4 special-file, 1 too-large\n");
    EXPECT_EQ(run.Out,
        "damaged\t" + apps + "bad-crc.png\tbad CRC in IDAT\n"
        "damaged\t" + apps + "cut.png\ttruncated\n"
        "dangling-link\t" + apps + "dangling.png\t../nowhere/none.png\n"
        "link-outside\t" + apps + "device.png\t/dev/null\n"
        "special-file\t" + apps + "device.png\tcharacter device, through the link to /dev/null\n"
        "special-file\t" + apps + "fifo.png\tfifo\n"
        "special-file\t" + apps + "folder-link.png\tfolder, through the link to ../places\n"
        "too-large\t" + apps + "huge.png\t5000x5000\n"
        "link-loop\t" + apps + "loop-a.png\tloop-b.png\n"
        "link-loop\t" + apps + "loop-b.png\tloop-a.png\n"
        "link-outside\t" + apps + "outside.png\t" + kinds.Tree.Root + "outside/real.png\n"
        "size-mismatch\t" + apps + "small.png\t24x24, expected 32x32\n"
        "special-file\t" + apps + "socket.png\tsocket\n"
        "not-png\t" + apps + "tab\\there\\xE9.png\tno PNG signature\n"
        "not-png\t" + apps + "text.png\tno PNG signature\n"
        "damaged\t" + apps + "to-cut.png\ttruncated, through the link to cut.png\n"
        "duplicate\t" + apps + "zcopy.png\t" + apps + "good.png\n");
}

// The window's rows get the findings the command prints, from the fill's own decoding,
// whatever the rows' order.
TEST(ThemeCheck, ListRowsGetTheSameFindings)
{
    KindsTree kinds;
    std::string folder = kinds.Theme + "/32x32/";
    IconEntries entries;
    ScanIconFiles(folder, WalkOptions(), entries);
    std::reverse(entries.begin(), entries.end());
    std::vector<ListedPicture> pictures = PicturesOfFill(entries);

    ListFindings rows;
    FindListFindings(entries, folder, pictures, 3, rows);
    ASSERT_EQ(rows.Rows.size(), entries.size());
    EXPECT_EQ(rows.Folder, folder);
    CheckFindings fromRows;
    for (size_t i = 0; i < entries.size(); ++i)
        for (CheckFinding finding : rows.Rows[i]) {
            EXPECT_EQ(finding.Path, "");
            finding.Path = entries[i].FolderPath + entries[i].FileName;
            fromRows.push_back(finding);
        }
    SortFindings(fromRows);
    CheckFindings fromCommand;
    ASSERT_TRUE(CheckThemeFolder(folder, 3, fromCommand));
    SortFindings(fromCommand);
    std::string expected, got;
    for (const CheckFinding& finding : fromCommand)
        expected += FindingLine(finding) + "\n";
    for (const CheckFinding& finding : fromRows)
        got += FindingLine(finding) + "\n";
    EXPECT_EQ(got, expected);
    EXPECT_NE(expected.find("duplicate\t"), std::string::npos);

    // rows the fill did not decode are checked in full, with the same result
    pictures.resize(entries.size() / 2);
    FindListFindings(entries, folder, pictures, 3, rows);
    got.clear();
    fromRows.clear();
    for (size_t i = 0; i < entries.size(); ++i)
        for (CheckFinding finding : rows.Rows[i]) {
            finding.Path = entries[i].FolderPath + entries[i].FileName;
            fromRows.push_back(finding);
        }
    SortFindings(fromRows);
    for (const CheckFinding& finding : fromRows)
        got += FindingLine(finding) + "\n";
    EXPECT_EQ(got, expected);
}

// About 840 KB of 70,000 empty private chunks before the pixel data: more chunks than any
// picture needs. The list shows the file without a picture and the audit says why, both
// from the one reader, so that they cannot disagree.
TEST(ThemeCheck, TheListAndTheAuditAgreeOnAFileOfTooManyChunks)
{
    std::string good = MakePng(32, 32);
    size_t idat = FindChunk(good, "IDAT");
    std::string empty("\0\0\0\0prIv\0\0\0\0", 12);
    PutBigEndian(empty, 8, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("prIv"), 4)));
    std::string crowded = good.substr(0, idat);
    for (int i = 0; i < 70000; ++i)
        crowded += empty;
    crowded += good.substr(idat);
    EXPECT_GT(crowded.size(), 800000u);
    TempTree tree;
    tree.File("32x32/apps/crowded.png", crowded);

    IconEntries entries;
    ScanIconFiles(tree / "32x32/", WalkOptions(), entries);
    ASSERT_EQ(entries.size(), 1u);
    std::vector<DecodedEntry> decoded;
    DecodeAllEntries(entries, true, 1, decoded);
    EXPECT_FALSE(decoded[0].HasPicture());
    std::vector<ListedPicture> pictures = {ListedPictureOf(decoded[0])};
    ReleaseDecodedEntries(decoded);

    const std::string expected = "damaged\t" + tree.Root + "32x32/apps/crowded.png\tmore chunks than any picture needs\n";
    EXPECT_EQ(Check({tree / "32x32"}).Out, expected);
    ListFindings rows;
    FindListFindings(entries, tree / "32x32/", pictures, 1, rows);
    ASSERT_EQ(rows.Rows.size(), 1u);
    ASSERT_EQ(rows.Rows[0].size(), 1u);
    CheckFinding finding = rows.Rows[0][0];
    finding.Path = entries[0].FolderPath + entries[0].FileName;
    EXPECT_EQ(FindingLine(finding) + "\n", expected);
}

TEST(ThemeCheck, CleanTreeSaysNothing)
{
    TempTree tree;
    tree.File("16x16/apps/a.png", MakePng(16, 16));
    tree.Link("16x16/apps/b.png", "a.png");
    tree.File("16x16@2x/apps/a.png", MakePng(32, 32));
    CheckRun run = Check({tree.Root, tree / "16x16"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "glimmerbox: 3 PNG files, 0 problems\n");
}

TEST(ThemeCheck, UnreadableFolderOrNoneStopsWithStatusTwo)
{
    TempTree tree;
    tree.File("theme/16x16/text.png", "x");
    tree.File("a-file", "x");
    struct Case { std::vector<std::string> folders; const char* message; };
    const Case cases[] = {
        {{tree / "theme", tree / "missing"}, "cannot read folder "},
        {{tree / "a-file"}, "cannot read folder "},
        {{}, "--check needs at least one folder"},
    };
    for (const Case& c : cases) {
        CheckRun run = Check(c.folders);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
    }
}

// The duplicates among findings, a line each in path order: each path below root, and the
// earlier path it has the bytes of.
std::string DuplicateLines(CheckFindings findings, const std::string& root)
{
    std::sort(findings.begin(), findings.end(),
              [](const CheckFinding& x, const CheckFinding& y) { return x.Path < y.Path; });
    std::string lines;
    for (const CheckFinding& finding : findings)
        if (finding.Kind == FindingKind::Duplicate)
            lines += finding.Path.substr(root.size()) + " = " + FindingDetail(finding).substr(root.size()) + "\n";
    return lines;
}

TEST(ThemeCheck, DuplicatesNameTheEarliestOfEqualBytesInTheirOwnFolder)
{
    TempTree tree;
    std::string a = MakePng(16, 16), b = a;
    b[b.size() - 20] ^= 1;   // same size, other bytes
    tree.File("one/16x16/c.png", a);
    tree.File("one/16x16/a.png", a);
    tree.File("one/16x16/b.png", b);
    tree.File("one/16x16/sub/a.png", a);
    tree.File("one/16x16/sub/b.png", b);
    tree.File("two/16x16/a.png", a);
    // equal in size and in their first 64 KiB, told apart by what follows
    std::string start(64u << 10, 'x');
    tree.File("one/big/1.png", start + "A");
    tree.File("one/big/2.png", start + "B");
    tree.File("one/big/3.png", start + "A");
    tree.File("one/big/4.png", start + "B");
    tree.File("one/big/5.png", start + "C");
    CheckFindings findings;
    ASSERT_TRUE(CheckThemeFolder(tree / "one", 3, findings));
    ASSERT_TRUE(CheckThemeFolder(tree / "two", 3, findings));
    std::string lines = DuplicateLines(findings, tree.Root);
    // b.png's damage is found as well; only the duplicates matter here
    EXPECT_EQ(lines,
              "one/16x16/c.png = one/16x16/a.png\n"
              "one/16x16/sub/a.png = one/16x16/a.png\n"
              "one/16x16/sub/b.png = one/16x16/b.png\n"
              "one/big/3.png = one/big/1.png\n"
              "one/big/4.png = one/big/2.png\n");
}

// Names of one file are read once; each is still compared as a file of its own, and two
// names of one file are never each other's duplicate.
TEST(ThemeCheck, NamesOfOneFileAreDuplicatesOfOtherFilesOnly)
{
    TempTree tree;
    std::string a = MakePng(16, 16), other = a;
    other[other.size() - 20] ^= 1;   // same size, other bytes
    tree.File("t/16x16/a.png", a);
    tree.File("t/16x16/c.png", a);
    tree.File("t/16x16/e.png", other);
    // b is a second name of a, d of c, f of e; g of c, in a folder whose path comes first
    const std::pair<const char*, const char*> names[] = {
        {"t/16x16/a.png", "t/16x16/b.png"}, {"t/16x16/c.png", "t/16x16/d.png"},
        {"t/16x16/e.png", "t/16x16/f.png"}, {"t/16x16/c.png", "t/16x16/0/g.png"}};
    mkdir((tree / "t/16x16/0").c_str(), 0755);
    for (const auto& name : names)
        ASSERT_EQ(link((tree / name.first).c_str(), (tree / name.second).c_str()), 0);
    CheckFindings findings;
    ASSERT_TRUE(CheckThemeFolder(tree / "t", 3, findings));
    std::string lines = DuplicateLines(findings, tree.Root);
    EXPECT_EQ(lines,
              "t/16x16/a.png = t/16x16/0/g.png\n"
              "t/16x16/b.png = t/16x16/0/g.png\n");
}

// Names that each format must escape in its own way, in the folder given too: a tab, a
// newline, a CR, '%', ',', ':', a quote, a backslash, a line separator, a byte not UTF-8,
// and texts that look like the formats' escapes.
struct HostileNamesTree {
    TempTree Tree;
    std::string Theme = Tree / "th%e,m:e\xe9";

    HostileNamesTree()
    {
        const char* names[] = {"tab\there", "new\nline", "cr\rhere", "per%cent", "com,ma", "co:lon", "quo\"te",
                               "back\\slash", "line\xe2\x80\xa8sep", "latin\xe9", "%0A%2C%3A", "\\t\\x41"};
        std::string prefix = "th%e,m:e\xe9/32x32/apps/";
        for (const char* name : names) {
            Tree.File(prefix + name + ".png", std::string("not a picture: ") + name);
            Tree.Link(prefix + name + "-link.png", std::string("../gone/") + name + ".png");
        }
        Tree.File(prefix + "copy.png", "not a picture: per%cent");
    }
};

TEST(ThemeCheck, EveryFormatHoldsTheFindingsOfTheText)
{
    KindsTree kinds;
    ExpectEveryFormatHoldsTheText({kinds.Theme});
    HostileNamesTree names;
    ExpectEveryFormatHoldsTheText({names.Theme, kinds.Theme + "/32x32/apps/"});
}

// A workflow command's file= is the file's own path, in GitHub's escaping of its own
// characters only, so that GitHub finds the file; the message reads as the text line, and
// begins with the path's escaped form where the bytes read otherwise.
TEST(ThemeCheck, GithubFileIsTheFilesOwnPath)
{
    struct Case { const char* name; const char* file; const char* readable; };
    const Case cases[] = {
        {"back\\slash.png", "back\\slash.png", "back\\\\slash.png"},
        {"a%b:c,d.png", "a%25b%3Ac%2Cd.png", nullptr},
        {"cr\rlf\n.png", "cr%0Dlf%0A.png", "cr\\rlf\\n.png"},
        {"tab\t.png", "tab\t.png", "tab\\t.png"},
        {"caf\xc3\xa9.png", "caf\xc3\xa9.png", nullptr},
        {"latin\xe9.png", "latin\xe9.png", "latin\\xE9.png"},
    };
    for (const Case& c : cases) {
        TempTree theme;
        theme.File(std::string("t/") + c.name, "not a picture");
        CheckOptions options;
        options.Format = "github";
        options.Ignore = {"bad-name"};
        CheckRun run = Check({theme / "t"}, options);
        std::string message = c.readable ? EscapeBytes(theme / "t/") + c.readable + ": " : "";
        EXPECT_EQ(run.Out, "::error file=" + GithubProperty(theme / "t/") + c.file + ",title=not-png::" + message +
                               "no PNG signature\n")
            << c.name;
    }
}

// A baseline holds an earlier text report: its findings are left out of the lines and the
// status, and counted; a line it holds that no longer is found changes nothing.
TEST(ThemeCheck, ABaselineLeavesOutWhatItHolds)
{
    KindsTree kinds;
    CheckRun all = Check({kinds.Theme});
    ASSERT_EQ(all.Status, 1);
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = all.Out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(all.Out.substr(start, end - start + 1));
    ASSERT_GT(lines.size(), 2u);
    std::string stale = "dangling-link\t" + kinds.Theme + "/32x32/apps/fixed.png\tgone.png\n";
    std::string crlf;
    for (const std::string& line : lines)
        crlf += line.substr(0, line.size() - 1) + "\r\n";
    std::string allButOne;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i != 1)
            allButOne += lines[i];
    size_t count = lines.size();
    struct Case {
        const char* name;
        std::string baseline;
        std::vector<std::string> ignore;
        int status;
        std::string out;
        std::string summaryEnd;
    };
    const Case cases[] = {
        {"all", all.Out, {}, 0, "", "0 problems; " + std::to_string(count) + " in the baseline\n"},
        {"all, with CR LF and a stale line", stale + crlf, {}, 0, "",
         "0 problems; " + std::to_string(count) + " in the baseline\n"},
        {"all but one", stale + allButOne, {}, 1, lines[1], "; " + std::to_string(count - 1) + " in the baseline\n"},
        {"empty", "", {}, 1, all.Out, "too-large\n"},
        {"ignored first", all.Out, {"damaged,duplicate"}, 0, "",
         "0 problems; 4 ignored, " + std::to_string(count - 4) + " in the baseline\n"},
    };
    TempTree files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(files / "baseline", std::ios::binary) << c.baseline;
        CheckOptions options;
        options.Ignore = c.ignore;
        options.HasBaseline = true;
        options.Baseline = files / "baseline";
        CheckRun run = Check({kinds.Theme}, options);
        EXPECT_EQ(run.Status, c.status);
        EXPECT_EQ(run.Out, c.out);
        ASSERT_GE(run.Err.size(), c.summaryEnd.size());
        EXPECT_EQ(run.Err.substr(run.Err.size() - c.summaryEnd.size()), c.summaryEnd) << run.Err;
    }
}

// A baseline that cannot be taken stops the audit before it checks anything, as a wrong
// argument does: only a regular file of text is read (a link to one followed), at most
// 16 MiB, and a fifo is never waited on; a report in another format says so.
TEST(ThemeCheck, ABaselineThatCannotBeTakenIsStatusTwo)
{
    KindsTree kinds;
    TempTree files;
    files.Link("zero", "/dev/zero");
    files.Fifo("fifo");
    files.Link("fifo-link", "fifo");
    files.Folder("folder");
    files.File("nul", std::string("not-png\ta\0b\tc\n", 13));
    files.File("large");
    ASSERT_EQ(truncate((files / "large").c_str(), off_t(17) << 20), 0);
    for (const char* format : {"json", "sarif"}) {
        CheckOptions options;
        options.Format = format;
        files.File(format, Check({kinds.Theme}, options).Out);
    }
    const std::string notText = ", not a text report (make the baseline with --format=text)";
    struct Case { std::string baseline; std::string message; };
    const Case cases[] = {
        {kinds.Tree / "no-such-baseline", "No such file or directory"},
        {"", "No such file or directory"},
        {kinds.Tree.Root, "a folder, not a regular file"},
        {files / "folder", "a folder, not a regular file"},
        {files / "zero", "a character device, not a regular file"},
        {files / "fifo", "a fifo, not a regular file"},
        {files / "fifo-link", "a fifo, not a regular file"},
        {files / "large", "17825792 bytes, more than the 16 MiB a baseline may hold"},
        {files / "nul", "not text: it holds a NUL byte"},
        {files / "json", "a JSON report" + notText},
        {files / "sarif", "a SARIF log" + notText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseline);
        CheckOptions options;
        options.HasBaseline = true;
        options.Baseline = c.baseline;
        CheckRun run = Check({kinds.Theme}, options);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "glimmerbox: cannot use the baseline " + EscapeBytes(c.baseline) + ": " + c.message + "\n");
    }
    // a link to a regular file is followed
    files.File("text", Check({kinds.Theme}).Out);
    files.Link("text-link", "text");
    CheckOptions options;
    options.HasBaseline = true;
    options.Baseline = files / "text-link";
    EXPECT_EQ(Check({kinds.Theme}, options).Status, 0);
}

} // namespace
