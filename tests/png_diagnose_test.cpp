// Tests of the reasons given for PNG data that the list shows without a picture.
#include "png/core/png_decode.h"
#include "png/core/png_diagnose.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <zlib.h>

namespace {

std::string WithCrcWrong(std::string png, const char* type)
{
    size_t at = FindChunk(png, type);
    png[at + 8 + BigEndian(png, at)] ^= 1;
    return png;
}

std::string WithZlibHeaderWrong(std::string png)
{
    size_t idat = FindChunk(png, "IDAT");
    png[idat + 8] ^= 0x0F;
    FixCrc(png, idat);
    return png;
}

std::string WithoutEnd(std::string png)
{
    png.resize(png.size() - 12);
    return png;
}

PngDiagnosis Diagnose(const std::string& bytes)
{
    PngDiagnosis diagnosis;
    DiagnosePngBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), diagnosis);
    return diagnosis;
}

bool ListShowsPicture(const std::string& bytes)
{
    DecodedImage image;
    bool decoded = DecodePngBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image);
    ReleaseDecodedImage(image);
    return decoded;
}

TEST(PngDiagnose, SaysWhyTheListShowsNoPicture)
{
    const std::string good = MakePng(32, 24);
    struct Case {
        const char* name;
        std::string bytes;
        PngVerdict verdict;
        const char* reason;
        int width, height;
    };
    const Case cases[] = {
        {"good", good, PngVerdict::Picture, "", 32, 24},
        {"empty", "", PngVerdict::NotPng, "", 0, 0},
        {"text", "hello, world", PngVerdict::NotPng, "", 0, 0},
        {"signature only", good.substr(0, 8), PngVerdict::Damaged, "truncated", 0, 0},
        {"cut in the pixel data", good.substr(0, good.size() - 20), PngVerdict::Damaged, "truncated", 0, 0},
        {"cut before IEND", WithoutEnd(good), PngVerdict::Damaged, "truncated", 0, 0},
        {"IDAT CRC", WithCrcWrong(good, "IDAT"), PngVerdict::Damaged, "bad CRC in IDAT", 0, 0},
        {"IHDR CRC", WithCrcWrong(good, "IHDR"), PngVerdict::Damaged, "bad CRC in IHDR", 0, 0},
        {"zlib header", WithZlibHeaderWrong(good), PngVerdict::Damaged, "IDAT: incorrect header check", 0, 0},
        {"too wide", WithHeaderSize(good, 5000, 24), PngVerdict::TooLarge, "", 5000, 24},
        {"too high", WithHeaderSize(good, 32, 4097), PngVerdict::TooLarge, "", 32, 4097},
        {"largest allowed, data too short", WithHeaderSize(good, 4096, 4096), PngVerdict::Damaged,
         "Not enough image data", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngDiagnosis diagnosis = Diagnose(c.bytes);
        EXPECT_EQ(diagnosis.Verdict, c.verdict);
        EXPECT_EQ(diagnosis.Reason, c.reason);
        EXPECT_EQ(diagnosis.Width, c.width);
        EXPECT_EQ(diagnosis.Height, c.height);
        // the verdict is the list's own
        EXPECT_EQ(ListShowsPicture(c.bytes), c.verdict == PngVerdict::Picture);
    }
}

// A CRC error in an ancillary chunk is dropped with the chunk, by the list as here.
TEST(PngDiagnose, AncillaryChunkDamageKeepsThePicture)
{
    std::string png = MakePng(16, 16);
    std::string text = std::string("\0\0\0\x05tEXtab\0cd", 13) + std::string(4, '\0');
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data() + 4), 9);
    PutBigEndian(text, 13, static_cast<uint32_t>(crc) ^ 1);
    png.insert(33, text);
    PngDiagnosis diagnosis = Diagnose(png);
    EXPECT_EQ(diagnosis.Verdict, PngVerdict::Picture);
    EXPECT_EQ(diagnosis.Width, 16);
}

TEST(PngDiagnose, FilesGiveTheSameVerdicts)
{
    TempTree tree;
    std::string good = MakePng(8, 8);
    tree.File("good.png", good);
    tree.File("cut.png", good.substr(0, good.size() - 20));
    tree.File("empty.png");
    // past the size read whole: streamed, as by the list; sparse, so cheap to make
    tree.File("big.png", good.substr(0, 33));
    ASSERT_EQ(truncate((tree / "big.png").c_str(), 17 << 20), 0);
    // a chunk of 1 GiB that is a hole: the decoder passes over it, the reason is not sought
    // past what any picture needs
    std::string hole = good.substr(0, 33) + std::string("\x40\0\0\0abCd", 8);
    tree.File("hole.png", hole);
    ASSERT_EQ(truncate((tree / "hole.png").c_str(), (1ll << 30) + 64), 0);
    tree.File("big-text.png", "text");
    ASSERT_EQ(truncate((tree / "big-text.png").c_str(), 17 << 20), 0);
    PngDiagnosis diagnosis;
    DiagnosePngFile(tree / "good.png", diagnosis);
    EXPECT_EQ(diagnosis.Verdict, PngVerdict::Picture);
    DiagnosePngFile(tree / "cut.png", diagnosis);
    EXPECT_EQ(diagnosis.Verdict, PngVerdict::Damaged);
    EXPECT_EQ(diagnosis.Reason, "truncated");
    DiagnosePngFile(tree / "empty.png", diagnosis);
    EXPECT_EQ(diagnosis.Verdict, PngVerdict::NotPng);
    DiagnosePngFile(tree / "big.png", diagnosis);
    EXPECT_EQ(diagnosis.Verdict, PngVerdict::Damaged);
    EXPECT_EQ(diagnosis.Reason, "[00][00][00][00]: invalid chunk type");
    DiagnosePngFile(tree / "hole.png", diagnosis);
    EXPECT_EQ(diagnosis.Verdict, PngVerdict::Damaged);
    EXPECT_EQ(diagnosis.Reason, "more data than any picture needs");
    DiagnosePngFile(tree / "big-text.png", diagnosis);
    EXPECT_EQ(diagnosis.Verdict, PngVerdict::NotPng);
}

} // namespace
