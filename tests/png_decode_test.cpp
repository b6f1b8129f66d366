// Tests of the PNG decoder: the test suites, damaged data, refused sizes and odd files.
#include "png/core/png_decode.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// Both folder names end in a slash because the tests append a file name to them directly, as in
// SuiteFolder + name.
const std::string SuiteFolder = std::string(GLIMMER_TESTDATA) + "/pngsuite/";
const std::string CrasherFolder = std::string(GLIMMER_TESTDATA) + "/testpngs/crashers/";

// A file that cannot be opened gives an empty string and no failure here, so a wrong path only
// shows up in what the caller checks next.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Names come in the order readdir gives them, which is unspecified, so callers must not rely on
// it. A folder that cannot be opened gives an empty list; the tests therefore also check how many
// names or pairs they got, or they would pass without decoding anything.
std::vector<std::string> PngNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // The size test keeps compare from starting before the string, and it drops a file
            // called just ".png".
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Builds a complete PNG chunk: four bytes of big-endian length, four of type, the data, then four
// for the CRC, so the result is 12 bytes longer than data. The length counts the data alone. type
// must be four characters long, or the data would start at the wrong place.
std::string Chunk(const char* type, const std::string& data)
{
    std::string chunk(4, '\0');
    PutBigEndian(chunk, 0, static_cast<uint32_t>(data.size()));
    chunk += type;
    chunk += data;
    chunk += std::string(4, '\0');
    // The CRC covers type and data, so it can only be filled in once both are in place.
    FixCrc(chunk, 0);
    return chunk;
}

// On success the caller owns the pixels and has to call ReleaseDecodedImage on image.
bool Decodes(const std::string& bytes, DecodedImage& image)
{
    return DecodePngBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image);
}

// For callers that only want the verdict. The release runs after a failed decode too, where Pixels
// is expected to be null.
bool Decodes(const std::string& bytes)
{
    DecodedImage image;
    bool decoded = Decodes(bytes, image);
    ReleaseDecodedImage(image);
    return decoded;
}

TEST(PngDecode, EveryValidSuiteImageDecodesAtItsDeclaredSize)
{
    std::vector<std::string> names = PngNamesIn(SuiteFolder);
    // Guards against a missing or incomplete suite folder, with which the loop below would check
    // little or nothing.
    ASSERT_GT(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string bytes = ReadBytes(SuiteFolder + name);
        DecodedImage image;
        bool decoded = DecodePngFile(SuiteFolder + name, image);
        // The suite marks its corrupt files with a leading 'x'.
        if (name[0] == 'x') {
            EXPECT_FALSE(decoded);
            EXPECT_EQ(image.Pixels, nullptr);
            continue;
        }
        ASSERT_TRUE(decoded);
        // The width is at byte 16: 8 bytes of signature, 4 of chunk length and 4 of the type IHDR
        // come before it. The height follows at byte 20.
        EXPECT_EQ(static_cast<uint32_t>(image.Width), BigEndian(bytes, 16));
        EXPECT_EQ(static_cast<uint32_t>(image.Height), BigEndian(bytes, 20));
        // The stride may be larger than the pixels of a row need, so only a lower bound holds: a
        // 32 pixel row takes at least 128 bytes with alpha and 96 without.
        EXPECT_GE(image.RowStride, image.Width * (image.HasAlpha ? 4 : 3));
        ReleaseDecodedImage(image);
    }
}

// Each interlaced image of the suite holds the same pixels as its plain twin.
TEST(PngDecode, InterlacedImagesMatchTheirPlainTwins)
{
    int pairs = 0;
    for (const std::string& name : PngNamesIn(SuiteFolder)) {
        // In the suite a leading 'i' marks the interlaced version; dropping it gives the twin's
        // name, so ibasn0g08.png is compared with basn0g08.png.
        if (name[0] != 'i')
            continue;
        SCOPED_TRACE(name);
        DecodedImage interlaced, plain;
        ASSERT_TRUE(DecodePngFile(SuiteFolder + name, interlaced));
        ASSERT_TRUE(DecodePngFile(SuiteFolder + name.substr(1), plain));
        ASSERT_EQ(interlaced.Width, plain.Width);
        ASSERT_EQ(interlaced.Height, plain.Height);
        ASSERT_EQ(interlaced.HasAlpha, plain.HasAlpha);
        // Only the bytes that belong to pixels are compared, row by row with each image's own
        // stride. Padding at the end of a row is no part of the picture and may differ.
        size_t rowBytes = static_cast<size_t>(plain.Width) * (plain.HasAlpha ? 4 : 3);
        for (int y = 0; y < plain.Height; ++y)
            ASSERT_EQ(0, memcmp(interlaced.Pixels + y * interlaced.RowStride,
                                plain.Pixels + y * plain.RowStride, rowBytes)) << "row " << y;
        ReleaseDecodedImage(interlaced);
        ReleaseDecodedImage(plain);
        ++pairs;
    }
    EXPECT_GT(pairs, 10);
}

// HasAlpha tells a reader of Pixels whether a pixel takes four bytes or three, so a wrong value
// would shift every pixel after the first.
TEST(PngDecode, AlphaIsKeptOnlyWhereTheImageHasIt)
{
    struct Case { const char* name; bool alpha; };
    const Case cases[] = {
        {"basn6a08.png", true},   // RGBA
        {"basn6a16.png", true},   // 16-bit RGBA, stripped to 8
        {"basn4a08.png", true},   // gray with alpha
        {"ftbbn3p08.png", true},  // palette with tRNS
        {"basn2c08.png", false},  // RGB
        {"basn0g08.png", false},  // gray
        {"basn3p08.png", false},  // palette
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        ASSERT_TRUE(DecodePngFile(SuiteFolder + c.name, image));
        EXPECT_EQ(image.HasAlpha, c.alpha);
        ReleaseDecodedImage(image);
    }
}

TEST(PngDecode, GrayBecomesEqualRgbChannels)
{
    DecodedImage image;
    ASSERT_TRUE(DecodePngFile(SuiteFolder + "basn0g16.png", image));
    // This has to stop the test, because the loop below steps three bytes per pixel.
    ASSERT_FALSE(image.HasAlpha);
    bool allGray = true, someShade = false;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const unsigned char* p = image.Pixels + y * image.RowStride + x * 3;
            allGray = allGray && p[0] == p[1] && p[1] == p[2];
            // Without a value strictly between 0 and 255 a picture that came out all black or all
            // white would also pass as gray.
            someShade = someShade || (p[0] != 0 && p[0] != 255);
        }
    EXPECT_TRUE(allGray);
    EXPECT_TRUE(someShade);
    ReleaseDecodedImage(image);
}

// Either verdict is accepted for these files. What is checked is that the verdict and the image
// agree: true comes with pixels and sizes within the limit, false with a null pointer.
TEST(PngDecode, CrashersGiveNoPictureOrAWholeOne)
{
    std::vector<std::string> names = PngNamesIn(CrasherFolder);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        DecodedImage image;
        if (DecodePngFile(CrasherFolder + name, image)) {
            EXPECT_NE(image.Pixels, nullptr);
            EXPECT_GT(image.Width, 0);
            EXPECT_LE(image.Width, MaxPictureSide);
            EXPECT_LE(image.Height, MaxPictureSide);
        } else {
            EXPECT_EQ(image.Pixels, nullptr);
        }
        ReleaseDecodedImage(image);
    }
}

// keep must not exceed the size of png, since resize would then pad with zero bytes instead of
// cutting.
std::string Truncated(std::string png, size_t keep)
{
    png.resize(keep);
    return png;
}

std::string WithIdatByteFlipped(std::string png)
{
    size_t idat = FindChunk(png, "IDAT");
    // idat is the offset of the chunk's length field, so the data starts 8 bytes further on, after
    // length and type. With 100 bytes of data the byte changed is idat + 58, in the middle of the
    // compressed stream.
    png[idat + 8 + BigEndian(png, idat) / 2] ^= 0x55;
    // With the CRC made right again the damage gets past the chunk check and has to be noticed
    // when the data is decompressed.
    FixCrc(png, idat);
    return png;
}

std::string WithoutImageData(const std::string& png)
{
    size_t idat = FindChunk(png, "IDAT");
    // The 12 bytes beside the data are length, type and CRC. The pieces before and after are
    // joined, so the file stays well formed apart from having lost this chunk.
    return png.substr(0, idat) + png.substr(idat + 12 + BigEndian(png, idat));
}

// The pixel rows are damaged when the zlib stream's own checksum fails, even with
// every chunk CRC right.
std::string WithAdlerWrong(std::string png)
{
    size_t idat = FindChunk(png, "IDAT");
    // The last data byte is the last byte of the Adler-32 checksum that closes a zlib stream,
    // provided the stream ends in this chunk. The compressed pixels before it stay intact.
    png[idat + 8 + BigEndian(png, idat) - 1] ^= 0x01;
    FixCrc(png, idat);
    return png;
}

// The same, with the checksum split off into an IDAT of its own: libpng then meets it
// only after the last row, where it counts as a benign error.
std::string WithAdlerWrongAlone(const std::string& png)
{
    size_t idat = FindChunk(png, "IDAT");
    uint32_t length = BigEndian(png, idat);
    // The checksum is the last four bytes of the stream: 100 bytes of data become one IDAT of 96
    // and one of 4. PNG lets a stream be split between IDAT chunks at any byte, so the split
    // itself is no damage.
    std::string data = png.substr(idat + 8, length);
    std::string checksum = data.substr(length - 4);
    checksum[3] ^= 0x01;
    return png.substr(0, idat) + Chunk("IDAT", data.substr(0, length - 4)) + Chunk("IDAT", checksum) +
           png.substr(idat + 12 + length);
}

TEST(PngDecode, DamagedDataGivesNoPicture)
{
    std::string good = ReadBytes(SuiteFolder + "basn6a08.png");
    // The undamaged file must decode first, otherwise the failures below would prove nothing about
    // the damage.
    ASSERT_TRUE(Decodes(good));
    struct Case { const char* what; std::string bytes; };
    // Offset 33 in the chunk type case is the end of the header chunk: 8 bytes of signature and 25
    // of IHDR, which are 12 around 13 bytes of data. The damaged signature differs from the real
    // one only in its last byte, 0x0b in place of 0x0a.
    const Case cases[] = {
        {"empty", ""},
        {"signature only", good.substr(0, 8)},
        {"not PNG data", "GIF89a not a png at all, just some text"},
        {"signature damaged", std::string("\x89PNG\r\n\x1a\x0b", 8) + good.substr(8)},
        {"a chunk type that is not four letters", good.substr(0, 33) + Chunk("t3Xt", "x") + good.substr(33)},
        {"cut in the header", Truncated(good, 20)},
        {"cut in the pixel data", Truncated(good, good.size() / 2)},
        {"cut before the end chunk", Truncated(good, FindChunk(good, "IEND"))},
        {"pixel data damaged", WithIdatByteFlipped(good)},
        {"pixel data checksum wrong", WithAdlerWrong(good)},
        {"pixel data checksum wrong, alone", WithAdlerWrongAlone(good)},
        {"image data CRC wrong", WithIdatCrcWrong(good)},
        {"no image data", WithoutImageData(good)},
        {"zero width", WithHeaderSize(good, 0, 32)},
        {"60000 x 60000", WithHeaderSize(good, 60000, 60000)},
        {"wider than the limit", WithHeaderSize(good, MaxPictureSide + 1, 1)},
        {"taller than the limit", WithHeaderSize(good, 1, MaxPictureSide + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedImage image;
        EXPECT_FALSE(Decodes(c.bytes, image));
        EXPECT_EQ(image.Pixels, nullptr);
        EXPECT_EQ(image.Width, 0);
        // read row by row without keeping the pixels, the damage is found all the same
        const unsigned char* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        // The last argument is the largest pixel size to keep, and 0 keeps none. The image can be
        // reused without a release because the failed decode before left it without pixels.
        EXPECT_FALSE(DecodePngBytes(data, c.bytes.size(), image, 0));
        EXPECT_EQ(image.Width, 0);
    }
}

// Above the keeping limit a picture is read to its end and measured, its pixels dropped.
TEST(PngDecode, APictureNotKeptIsStillMeasured)
{
    // RGBA, 1-bit gray, interlaced gray and a 4-bit palette: the measured size must be that of the
    // decoded rows, not of the packed samples in the file.
    for (const char* name : {"basn6a08.png", "basn0g01.png", "ibasn0g08.png", "basn3p04.png"}) {
        SCOPED_TRACE(name);
        std::string bytes = ReadBytes(SuiteFolder + name);
        const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
        DecodedImage whole;
        ASSERT_TRUE(DecodePngBytes(data, bytes.size(), whole));
        size_t size = static_cast<size_t>(whole.RowStride) * static_cast<size_t>(whole.Height);
        DecodedImage measured;
        // The two limits pin the boundary. For 32 rows with a stride of 128 the size is 4096: a
        // limit of 4095 drops the pixels, while 4096, used further down, still keeps them.
        ASSERT_TRUE(DecodePngBytes(data, bytes.size(), measured, size - 1));
        EXPECT_EQ(measured.Pixels, nullptr);
        EXPECT_EQ(measured.Width, whole.Width);
        EXPECT_EQ(measured.Height, whole.Height);
        EXPECT_EQ(measured.HasAlpha, whole.HasAlpha);
        EXPECT_EQ(measured.RowStride, whole.RowStride);
        DecodedImage kept;
        ASSERT_TRUE(DecodePngBytes(data, bytes.size(), kept, size));
        EXPECT_NE(kept.Pixels, nullptr);
        ReleaseDecodedImage(whole);
        ReleaseDecodedImage(kept);
    }
}

TEST(PngDecode, BadAncillaryChunkDoesNotCostThePicture)
{
    std::string good = ReadBytes(SuiteFolder + "basn2c08.png");
    size_t idat = FindChunk(good, "IDAT");
    // The length is given because the text has a zero byte inside: 7 letters, the zero and 5 more
    // make 13. Without it the string would end after "Comment".
    std::string text = Chunk("tEXt", std::string("Comment\0hello", 13));
    // The last byte of the chunk belongs to its CRC, so the text is intact and only the check
    // fails. tEXt is ancillary, which means a picture can be decoded without it.
    text[text.size() - 1] ^= 1;
    std::string withBadText = good.substr(0, idat) + text + good.substr(idat);
    DecodedImage image;
    ASSERT_TRUE(Decodes(withBadText, image));
    EXPECT_EQ(image.Width, 32);
    ReleaseDecodedImage(image);
}

// Opening a fifo to read can block until a writer comes, and /dev/zero never ends, so a decoder
// that took either for a file could hang this test instead of failing it. Links are judged by what
// they lead to: the one to good.png decodes.
TEST(PngDecode, OnlyRegularFilesAreRead)
{
    TempTree tree;
    tree.Fifo("fifo/x.png");
    tree.Folder("folder.png");
    tree.Link("fifo-link.png", tree / "fifo/x.png");
    tree.Link("zero-link.png", "/dev/zero");
    tree.Link("dangling.png", "nowhere.png");
    tree.File("text.png", "just some words, no picture");
    tree.File("empty.png");
    tree.CopyFrom("good.png", SuiteFolder + "basn6a08.png");
    tree.Link("good-link.png", "good.png");
    struct Case { const char* path; bool decodes; };
    const Case cases[] = {
        {"fifo/x.png", false}, {"folder.png", false}, {"fifo-link.png", false},
        {"zero-link.png", false}, {"dangling.png", false}, {"text.png", false},
        {"empty.png", false}, {"missing.png", false}, {"good.png", true}, {"good-link.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DecodedImage image;
        EXPECT_EQ(DecodePngFile(tree / c.path, image), c.decodes);
        EXPECT_EQ(image.Pixels != nullptr, c.decodes);
        ReleaseDecodedImage(image);
    }
    DecodedImage image;
    // The device again, this time without a link in between.
    EXPECT_FALSE(DecodePngFile("/dev/zero", image));
}

// A file too large to be read whole is streamed and still decodes.
TEST(PngDecode, HugeFileWithALargeChunkStillDecodes)
{
    std::string good = ReadBytes(SuiteFolder + "basn6a08.png");
    size_t idat = FindChunk(good, "IDAT");
    // The lower-case first letter makes this an ancillary chunk, which a decoder that does not
    // know it may skip. Its 20 MiB push the pixel data far into the file.
    std::string padding = Chunk("paDd", std::string(20u << 20, 'p'));
    TempTree tree;
    tree.File("big.png", good.substr(0, idat) + padding + good.substr(idat));
    DecodedImage image;
    ASSERT_TRUE(DecodePngFile(tree / "big.png", image));
    EXPECT_EQ(image.Width, 32);
    EXPECT_TRUE(image.HasAlpha);
    DecodedImage fromMemory;
    ASSERT_TRUE(Decodes(good, fromMemory));
    // The streamed file must give the same pixels as the small one decoded from memory; 32 is the
    // picture's height.
    EXPECT_EQ(0, memcmp(image.Pixels, fromMemory.Pixels, static_cast<size_t>(image.RowStride) * 32));
    ReleaseDecodedImage(image);
    ReleaseDecodedImage(fromMemory);

    // The 40 bytes kept are the IDAT's length and type and at most 32 bytes after them, so the
    // file breaks off early and the end chunk is missing. Streaming has to notice this as well.
    tree.File("big-cut.png", good.substr(0, idat) + padding + good.substr(idat, 40));
    EXPECT_FALSE(DecodePngFile(tree / "big-cut.png", image));
}

// Whether the file at path was opened since the last look: inotify reports every open.
bool OpenedSince(int notify)
{
    bool opened = false;
    // The events are read in place through inotify_event pointers, so the buffer needs that type's
    // alignment. Records vary in size: each is followed by len bytes of name, which the step to
    // the next one has to include.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(notify, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
            opened = opened || (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
    return opened;
}

// A fifo is not even opened (a writer waiting on it would be let go), nor is a folder.
TEST(PngDecode, NothingButARegularFileIsOpened)
{
    TempTree tree;
    tree.Fifo("fifo.png");
    tree.Link("fifo-link.png", "fifo.png");
    tree.Folder("folder.png");
    tree.Link("folder-link.png", "folder.png");
    tree.File("good.png", MakePng(2, 2));
    tree.Link("good-link.png", "good.png");
    int notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(notify, 0);
    struct Case { const char* path; const char* watched; bool opened; };
    const Case cases[] = {
        {"fifo.png", "fifo.png", false}, {"fifo-link.png", "fifo.png", false},
        {"folder.png", "folder.png", false}, {"folder-link.png", "folder.png", false},
        {"good.png", "good.png", true}, {"good-link.png", "good.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The watch is placed on the file a link leads to, and set before decoding, since opens
        // from before the watch are not reported.
        int watch = inotify_add_watch(notify, (tree / c.watched).c_str(), IN_OPEN);
        ASSERT_GE(watch, 0);
        DecodedImage image;
        EXPECT_EQ(DecodePngFile(tree / c.path, image), c.opened);
        EXPECT_EQ(OpenedSince(notify), c.opened);
        ReleaseDecodedImage(image);
        inotify_rm_watch(notify, watch);
        // Removing a watch queues an event of its own; reading it here leaves the queue empty for
        // the next case.
        OpenedSince(notify);
    }
    close(notify);
}

// A file made of pieces at given offsets; what lies between them is a hole.
void WriteSparse(const std::string& path, const std::vector<std::pair<unsigned long long, std::string>>& pieces)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    for (const auto& piece : pieces)
        ASSERT_EQ(pwrite(fd, piece.second.data(), piece.second.size(), static_cast<off_t>(piece.first)),
                  static_cast<ssize_t>(piece.second.size()));
    close(fd);
}

// A chunk header announcing length bytes of data, which the file leaves as a hole.
std::string HoleHeader(const char* type, uint32_t length)
{
    std::string header(4, '\0');
    PutBigEndian(header, 0, length);
    return header + type;
}

// Sparse files of gigabytes whose holes lie in chunks: the decoder passes over what it does
// not need without reading it, and gives up after reading what no allowed picture needs.
TEST(PngDecode, SparseFilesAreNotReadThrough)
{
    const uint32_t Largest = 0x7fffffff;   // the longest chunk there is, 2 GiB
    std::string good = MakePng(32, 32);
    size_t idat = FindChunk(good, "IDAT");
    // The picture is taken apart into what comes before the pixel data, the pixel data up to the
    // end chunk, and the end chunk itself, so that the large chunks can be put between them.
    std::string head = good.substr(0, idat), pixels = good.substr(idat, FindChunk(good, "IEND") - idat);
    std::string end = good.substr(FindChunk(good, "IEND"));
    unsigned long long hole = Largest + 4ull;   // the data and the CRC after it
    TempTree tree;
    // 4 GiB of ancillary chunks before the pixel data, as holes
    unsigned long long at = head.size();
    std::vector<std::pair<unsigned long long, std::string>> ancillary = {{0, head}};
    // A chunk takes 8 + hole = 2147483659 bytes, so after two the pixel data starts beyond 4 GiB,
    // at an offset that does not fit in 32 bits.
    for (int i = 0; i < 2; ++i, at += 8 + hole)
        ancillary.push_back({at, HoleHeader("spAr", Largest)});
    ancillary.push_back({at, pixels + end});
    WriteSparse(tree / "ancillary.png", ancillary);
    // after the pixel data a surplus IDAT of 2 GiB, as a hole
    std::string afterPixels = head + pixels + HoleHeader("IDAT", Largest);
    // The end chunk is written behind the hole so that the surplus chunk really has its full
    // length in the file and is not merely cut off.
    WriteSparse(tree / "surplus.png", {{0, afterPixels}, {afterPixels.size() + hole, end}});
    // more chunks than any allowed picture needs
    std::string crowded = head;
    for (int i = 0; i < 70000; ++i)
        crowded += Chunk("tEXt", "a\0b");
    tree.File("crowded.png", crowded + pixels + end);

    // A width of 0 stands for a file that must be refused. mostRead is the bound on the bytes read
    // during the decode, taken as the difference of a running count.
    struct Case { const char* name; int width; unsigned long long mostRead; };
    const Case cases[] = {
        {"ancillary.png", 32, 1u << 20},
        {"surplus.png", 0, 256u << 20},
        {"crowded.png", 0, 16u << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned long long before = BytesReadSoFar();
        DecodedImage image;
        EXPECT_EQ(DecodePngFile(tree / c.name, image), c.width > 0);
        EXPECT_EQ(image.Width, c.width);
        EXPECT_LT(BytesReadSoFar() - before, c.mostRead);
        ReleaseDecodedImage(image);
    }
}

TEST(PngDecode, PicturesUpToTheLimitDecode)
{
    // Two rows are enough to reach the limit in width while the picture stays small in memory.
    std::string png = MakePng(MaxPictureSide, 2);
    DecodedImage image;
    ASSERT_TRUE(Decodes(png, image));
    EXPECT_EQ(image.Width, MaxPictureSide);
    EXPECT_EQ(image.Height, 2);
    // Index 4 * 7 is the first byte of the pixel at x = 7 in the top row, with four bytes to a
    // pixel.
    EXPECT_EQ(image.Pixels[4 * 7], 7); // the red channel counts x
    ReleaseDecodedImage(image);
}

} // namespace
