// Tests of the SVG reader and of the audit of SVG files: the verdicts on every kind of
// bytes, the references never opened, a theme of every kind, and hostile files.
#include "audit/core/theme_check.h"
#include "check_run.h"
#include "svg/core/svg_diagnose.h"
#include "svg/core/svg_limits.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

const std::string Namespace = "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

std::string Drawing(const std::string& size, const std::string& body = "", const std::string& colour = "#e0e0e0")
{
    return "<svg " + Namespace + " " + size + "><rect width=\"4\" height=\"4\" fill=\"" + colour + "\"/>" + body +
           "</svg>\n";
}

std::string Gzipped(const std::string& text)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// gzip of count zero bytes, deflated a block at a time: a few KiB per GiB's thousandth.
std::string GzippedZeros(size_t count)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string block(1 << 20, '\0'), out, piece(1 << 16, '\0');
    for (size_t done = 0; done < count || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            size_t length = std::min(block.size(), count - done);
            stream.next_in = reinterpret_cast<Bytef*>(&block[0]);
            stream.avail_in = static_cast<uInt>(length);
            done += length;
        }
        int flush = done == count ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(&piece[0]);
            stream.avail_out = static_cast<uInt>(piece.size());
            deflate(&stream, flush);
            out.append(piece, 0, piece.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

std::string Base64(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
        text += digits[(value >> 18) & 63];
        text += digits[(value >> 12) & 63];
        text += i + 1 < bytes.size() ? digits[(value >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? digits[value & 63] : '=';
    }
    return text;
}

// The start of a JPEG file as far as its frame header: SOI, an APP0 segment, SOF0.
std::string JpegHead(int width, int height)
{
    std::string head = std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    head += std::string("\xff\xc0\x00\x11\x08", 5);
    head += static_cast<char>(height >> 8);
    head += static_cast<char>(height & 255);
    head += static_cast<char>(width >> 8);
    head += static_cast<char>(width & 255);
    head += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return head;
}

void PutLittleEndian(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 255);
}

std::string Repeated(const std::string& text, size_t count)
{
    std::string all;
    all.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

// Entities each ten of the one before: a billion "a" from a file of under a KiB.
std::string BillionLaughs()
{
    std::string doctype = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    for (char name = 'b'; name <= 'j'; ++name) {
        std::string previous = std::string("&") + static_cast<char>(name - 1) + ";";
        doctype += std::string("<!ENTITY ") + name + " \"" + Repeated(previous, 10) + "\">\n";
    }
    return doctype + "]>\n<svg " + Namespace + " width=\"16\" height=\"16\"><text>&j;</text></svg>\n";
}

// Each entity the one before it and a letter: depth entities deep.
std::string ChainedEntities(int depth)
{
    std::string doctype = "<!DOCTYPE svg [<!ENTITY e0 \"x\">";
    for (int i = 1; i < depth; ++i)
        doctype += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i - 1) + ";y\">";
    return doctype + "]><svg " + Namespace + " width=\"16\" height=\"16\"><text>&e" + std::to_string(depth - 1) +
           ";</text></svg>";
}

// One entity of 100 KB used 50,000 times: the renderer takes seconds and gigabytes on it.
std::string QuadraticBlowup()
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY r \"" + std::string(100000, 'a') + "\">\n]>\n<svg " +
           Namespace + " width=\"16\" height=\"16\"><text>" + Repeated("&r;", 50000) + "</text></svg>\n";
}

// An entity of 100 elements, written as character references, used 2,000 times.
std::string EntityOfElements()
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY r \"" +
           Repeated("&#60;rect width='1' height='1'/>", 100) + "\">\n]>\n<svg " + Namespace +
           " width=\"16\" height=\"16\">" + Repeated("&r;", 2000) + "</svg>\n";
}

std::string NestedGroups(size_t depth)
{
    return "<svg " + Namespace + " width=\"16\" height=\"16\">" + Repeated("<g>", depth) + Repeated("</g>", depth) +
           "</svg>\n";
}

std::string FlatElements(size_t count)
{
    return "<svg " + Namespace + " width=\"16\" height=\"16\">" + Repeated("<rect width=\"1\" height=\"1\"/>", count) +
           "</svg>\n";
}

// count rules like those that keep the renderer busy for minutes over many siblings
std::string StyleRules(int count, bool twoSelectors = false)
{
    std::string rules = "<style>";
    for (int i = 0; i < count; ++i)
        rules += "rect:nth-child(" + std::to_string(i + 2) + "n+1) ~ rect:not(.x" + std::to_string(i) + ")" +
                 (twoSelectors ? ", g > rect" : "") + " {fill:red}\n";
    return twoSelectors ? rules.substr(7) : rules + "</style>";
}

std::string Utf16(const std::string& text)
{
    std::string wide = "\xff\xfe";
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

SvgDiagnosis Diagnosed(const std::string& bytes)
{
    SvgDiagnosis diagnosis;
    DiagnoseSvgBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, diagnosis);
    return diagnosis;
}

TEST(SvgReader, VerdictsOnEveryKindOfBytes)
{
    struct Case {
        const char* name;
        std::string bytes;
        SvgVerdict verdict;
        std::string reason;   // the start of it
        double width, height;  // for a drawing; 0: no size
    };
    std::string clean = Drawing("width=\"16\" height=\"16\"");
    std::string longDrawing = Drawing("width=\"16\" height=\"16\"", Repeated("<g/>", 200));
    std::string lying = Gzipped(longDrawing), wrapped = lying;
    PutLittleEndian(lying, lying.size() - 4, 500);   // less than it inflates to
    PutLittleEndian(wrapped, wrapped.size() - 4, 10);   // less than its own size: 4 GiB more, wrapped
    const Case cases[] = {
        {"width and height", clean, SvgVerdict::Drawing, "", 16, 16},
        {"viewBox alone", Drawing("viewBox=\"0 0 48 24\""), SvgVerdict::Drawing, "", 48, 24},
        {"percentages, then the viewBox", Drawing("width=\"100%\" height=\"100%\" viewBox=\"0 0 22 22\""),
         SvgVerdict::Drawing, "", 22, 22},
        {"pixels and no units", Drawing("width=\"32px\" height=\"32\""), SvgVerdict::Drawing, "", 32, 32},
        {"no size at all", Drawing(""), SvgVerdict::Drawing, "", 0, 0},
        {"a byte order mark and blanks first", "\xef\xbb\xbf\n  " + clean, SvgVerdict::Drawing, "", 16, 16},
        {"compressed", Gzipped(clean), SvgVerdict::Drawing, "", 16, 16},
        {"UTF-16", Utf16(clean), SvgVerdict::Drawing, "", 16, 16},
        {"a few entities, as Illustrator writes them",
         "<!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\"><!ENTITY st0 \"fill:#000;\">]>"
         "<svg xmlns=\"&ns_svg;\" width=\"16\" height=\"16\"><rect style=\"&st0;\" width=\"1\" height=\"1\"/></svg>",
         SvgVerdict::Drawing, "", 16, 16},
        {"empty", "", SvgVerdict::NotSvg, "an empty file", 0, 0},
        {"PNG bytes", MakePng(16, 16), SvgVerdict::NotSvg, "a PNG file", 0, 0},
        {"JPEG bytes", JpegHead(16, 16), SvgVerdict::NotSvg, "a JPEG file", 0, 0},
        {"text", "icon\n", SvgVerdict::NotSvg, "no SVG markup", 0, 0},
        {"another root", "<html " + Namespace + "/>", SvgVerdict::Damaged, "XML does not have <svg> root", 0, 0},
        {"not well formed", "<svg " + Namespace + "><g></svg>", SvgVerdict::Damaged, "XML parse error", 0, 0},
        {"compressed, cut short", Gzipped(clean).substr(0, 20), SvgVerdict::Damaged, "compressed data", 0, 0},
        {"compressed twice", Gzipped(Gzipped(clean)), SvgVerdict::Damaged, "compressed twice", 0, 0},
        {"compressed, lying about its size", lying, SvgVerdict::Damaged, "inflates past the size its end states",
         0, 0},
        {"compressed, its size wrapped", wrapped, SvgVerdict::Damaged,
         "compressed data damaged: incorrect length check", 0, 0},
        {"compressed, long", Gzipped(longDrawing), SvgVerdict::Drawing, "", 16, 16},
        {"inflating to 64 MiB", GzippedZeros(64u << 20), SvgVerdict::TooLarge, "inflates to more than 8388608", 0,
         0},
        {"billion laughs", BillionLaughs(), SvgVerdict::TooLarge, "entities expand to more than", 0, 0},
        {"quadratic blowup", QuadraticBlowup(), SvgVerdict::TooLarge, "entities expand to more than", 0, 0},
        {"elements made by entities", EntityOfElements(), SvgVerdict::TooLarge, "200001 elements", 0, 0},
        {"an entity that uses itself",
         "<!DOCTYPE svg [<!ENTITY a \"x&b;\"><!ENTITY b \"&a;\">]><svg " + Namespace + "><text>&a;</text></svg>",
         SvgVerdict::Damaged, "entity &a; refers to itself", 0, 0},
        {"entities nested 45 deep", ChainedEntities(45), SvgVerdict::Damaged, "entities nested more than 40 deep",
         0, 0},
        {"entities nested 30 deep", ChainedEntities(30), SvgVerdict::Damaged, "XML parse error", 0, 0},
        {"entities nested 15 deep", ChainedEntities(15), SvgVerdict::Drawing, "", 16, 16},
        {"parameter entities",
         "<!DOCTYPE svg [<!ENTITY % p \"<!ENTITY a 'x'>\"> %p;]><svg " + Namespace + "><text>&a;</text></svg>",
         SvgVerdict::TooLarge, "parameter entities", 0, 0},
        {"an entity of ampersands", "<!DOCTYPE svg [<!ENTITY a \"" + std::string(4u << 20, '&') + ";\">]><svg " +
                                        Namespace + " width=\"16\" height=\"16\"><text>&a;</text></svg>",
         SvgVerdict::Damaged, "XML parse error", 0, 0},
        {"100,000 nested groups", NestedGroups(100000), SvgVerdict::TooLarge, "100001 elements", 0, 0},
        {"300 nested groups", NestedGroups(300), SvgVerdict::Damaged, "XML parse error", 0, 0},
        {"30,000 elements", FlatElements(30000), SvgVerdict::TooLarge, "30001 elements, more than 20000", 0, 0},
        {"30,000 elements in UTF-16", Utf16(FlatElements(30000)), SvgVerdict::TooLarge, "30001 elements", 0, 0},
        {"over 8 MiB", std::string(MaxSvgBytes + 1, ' '), SvgVerdict::TooLarge, "8388609 bytes, more than 8388608",
         0, 0},
        // libxml2 decodes "+ADw-" into '<' in UTF-7, which the count of '<' does not see
        {"UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-svg " + Namespace + " width=+ACI-16+ACI- height=+ACI-16+ACI-/+AD4-",
         SvgVerdict::TooLarge, "declares the encoding UTF-7, in which its elements cannot be counted", 0, 0},
        {"UTF-7 in UTF-16", Utf16("<?xml version='1.0' encoding='utf-7'?>" + clean), SvgVerdict::TooLarge,
         "declares the encoding utf-7", 0, 0},
        {"ISO-8859-1, as two installed drawings declare it",
         "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\n" + clean, SvgVerdict::Drawing, "", 16, 16},
        {"UTF-16 declared", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + clean), SvgVerdict::Drawing, "", 16,
         16},
        {"a style sheet as Breeze writes them",
         Drawing("width=\"16\" height=\"16\"", "<style type=\"text/css\" id=\"current-color-scheme\">"
                 ".ColorScheme-Text { color:#232629; } .a, .b { fill: red, blue; }</style>" + Repeated("<rect class=\"a\"/>", 400)),
         SvgVerdict::Drawing, "", 16, 16},
        {"1,000 rules over 1,000 rects", Drawing("width=\"16\" height=\"16\"", StyleRules(1000) + Repeated("<rect/>", 1000)),
         SvgVerdict::TooLarge, "a style sheet of 1000 selectors over 1003 elements, more than 100000 pairs", 0, 0},
        {"100 rules in CDATA, two selectors each, over 600 rects",
         Drawing("width=\"16\" height=\"16\"", "<svg:style><![CDATA[/* a, b { */" + StyleRules(100, true) +
                 "]]></svg:style>" + Repeated("<rect/>", 600)),
         SvgVerdict::TooLarge, "a style sheet of 200 selectors over 603 elements", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SvgDiagnosis diagnosis = Diagnosed(c.bytes);
        EXPECT_EQ(static_cast<int>(diagnosis.Verdict), static_cast<int>(c.verdict)) << diagnosis.Reason;
        EXPECT_EQ(diagnosis.Reason.substr(0, c.reason.size()), c.reason);
        EXPECT_EQ(diagnosis.Reason.find_first_of("\n\t"), std::string::npos);
        EXPECT_EQ(diagnosis.Sized, c.width > 0);
        EXPECT_EQ(diagnosis.Width, c.width);
        EXPECT_EQ(diagnosis.Height, c.height);
    }
}

TEST(SvgReader, ReferencesAreReportedAndNeverOpened)
{
    TempTree tree;
    tree.Fifo("fifo.png");
    tree.Fifo("fifo.svg");
    std::string fifoPng = tree / "fifo.png", fifoSvg = tree / "fifo.svg";
    std::string body =
        "<image width=\"4\" height=\"3\" xlink:href=\"data:image/png;base64," + Base64(MakePng(4, 3)) + "\"/>"
        "<image href=\"data:image/jpeg;base64," + Base64(JpegHead(640, 480)) + "\"/>"
        "<image xlink:href=\"data:image/svg+xml;base64," + Base64(Drawing("")) + "\"/>"
        "<image xlink:href=\"" + fifoPng + "\"/>"
        "<image xlink:href=\"file://" + fifoSvg + "\"/>"
        "<use xlink:href=\"" + fifoSvg + "#a\"/>"
        "<use xlink:href=\"#own\"/>"
        "<a xlink:href=\"https://example.org/\"><rect width=\"1\" height=\"1\"/></a>"
        "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + fifoSvg + "\" parse=\"text\"/>"
        "<style>@import url(" + fifoSvg + ");</style>";
    // a reader that opened a fifo would wait for a writer for ever
    SvgDiagnosis diagnosis = Diagnosed(Drawing("width=\"16\" height=\"16\"", body));
    ASSERT_EQ(static_cast<int>(diagnosis.Verdict), static_cast<int>(SvgVerdict::Drawing)) << diagnosis.Reason;
    std::vector<std::string> found;
    for (const SvgReference& reference : diagnosis.References)
        found.push_back((reference.Kind == SvgReferenceKind::EmbeddedRaster ? "raster: " : "external: ") +
                        reference.Text);
    std::vector<std::string> expected = {
        "raster: a 4x3 PNG picture",
        "raster: a 640x480 JPEG picture",
        "raster: <image> links to " + fifoPng + ", not opened",
        "external: <image> links to file://" + fifoSvg + ", not opened",
        "external: <use> links to " + fifoSvg + "#a, not opened",
        "external: <xi:include> links to " + fifoSvg + ", not opened",
    };
    EXPECT_EQ(found, expected);
    // a target with a tab and a line feed in it stays one field of one line of the report
    SvgDiagnosis broken = Diagnosed(Drawing("width=\"16\" height=\"16\"", "<use xlink:href=\"a\tb\nc.svg#x\"/>"));
    ASSERT_EQ(broken.References.size(), 1u);
    EXPECT_EQ(broken.References[0].Text, "<use> links to a b c.svg#x, not opened");
    // as do line breaks in a data URL's type, and a line separator or a next line in a target
    SvgDiagnosis typed = Diagnosed(Drawing(
        "width=\"16\" height=\"16\"", "<image xlink:href=\"data:image/\n\npng;base64,iVBORw0KGgo=\"/>"
                                       "<use xlink:href=\"a\u2028b\u0085c.svg\"/>"));
    ASSERT_EQ(typed.References.size(), 2u);
    EXPECT_EQ(typed.References[0].Text, "a picture of type image/  png");
    EXPECT_EQ(typed.References[1].Text, "<use> links to a<U+2028>b<U+0085>c.svg, not opened");
    // nor are an external document type and an external entity
    SvgDiagnosis external = Diagnosed("<!DOCTYPE svg SYSTEM \"" + fifoSvg + "\" [<!ENTITY x SYSTEM \"" + fifoSvg +
                                      "\">]><svg " + Namespace + " width=\"16\" height=\"16\"><text>&x;</text></svg>");
    EXPECT_EQ(static_cast<int>(external.Verdict), static_cast<int>(SvgVerdict::Damaged));
    EXPECT_NE(external.Reason.find("Entity 'x' not defined"), std::string::npos) << external.Reason;
}

std::string IndexTheme()
{
    return "[Icon Theme]\nName=Fixture\nDirectories=16x16/apps,16x16/places,22x22/apps,scalable/apps\n\n"
           "[16x16/apps]\nSize=16\nType=Fixed\n\n[16x16/places]\nSize=16\nType=Fixed\n\n"
           "[22x22/apps]\nSize=22\nType=Threshold\n\n"
           "[scalable/apps]\nSize=16\nType=Scalable\nMinSize=8\nMaxSize=512\n";
}

// A theme with one SVG file of each kind, and clean files that must stay clean.
void MakeFixtureTheme(TempTree& tree)
{
    std::string sixteen = "width=\"16\" height=\"16\"";
    tree.File("theme/index.theme", IndexTheme());
    // clean: the right size, another colour, a viewBox, compressed, a range, any size in Scalable
    tree.File("theme/16x16/apps/clean.svg", Drawing(sixteen));
    tree.File("theme/16x16/apps/clean-blue.svg", Drawing(sixteen, "", "#0000ff"));
    tree.File("theme/16x16/apps/viewbox.svg", Drawing("viewBox=\"0 0 16 16\""));
    tree.File("theme/16x16/apps/compressed.svgz", Gzipped(Drawing(sixteen, "<g/>")));
    tree.File("theme/22x22/apps/near.svg", Drawing("width=\"21\" height=\"21\""));
    tree.File("theme/scalable/apps/large.svg", Drawing("width=\"48\" height=\"48\"", "<g/>"));
    tree.File("theme/16x16/apps/own-link.svg", Drawing(sixteen, "<use xlink:href=\"#a\"/>"));
    tree.Link("theme/16x16/apps/alias.svg", "clean-blue.svg");
    // one of each kind
    tree.File("theme/16x16/apps/large.svg", Drawing("width=\"48\" height=\"48\""));
    tree.File("theme/22x22/apps/far.svg", Drawing("width=\"32\" height=\"32\""));
    tree.File("theme/16x16/apps/png-inside.svg", MakePng(16, 16));
    tree.File("theme/16x16/apps/same.png", MakePng(16, 16));
    tree.File("theme/16x16/apps/text-link.svg", "clean.svg\n");
    tree.File("theme/16x16/apps/broken.svg", "<svg " + Namespace + "><g></svg>");
    tree.File("theme/16x16/apps/bomb.svgz", GzippedZeros(64u << 20));
    tree.File("theme/16x16/apps/photo.svg",
              Drawing(sixteen, "<image xlink:href=\"data:image/png;base64," + Base64(MakePng(4, 3)) + "\"/>"));
    tree.File("theme/16x16/apps/linked.svg", Drawing(sixteen, "<image xlink:href=\"../../photo.jpg\"/>"));
    tree.File("theme/16x16/apps/uses.svg", Drawing(sixteen, "<use xlink:href=\"http://example.org/a.svg#a\"/>"));
    tree.File("theme/16x16/apps/copy.svg", Drawing(sixteen));
    tree.Link("theme/16x16/apps/dangling.svg", "missing.svg");
    tree.Link("theme/16x16/apps/loop.svg", "loop.svg");
    tree.Link("theme/16x16/apps/zero.svg", "/dev/zero");
    tree.Fifo("theme/16x16/apps/fifo.svg");
    tree.File("theme/16x16/apps/Bad Name.svg", Drawing(sixteen, "<g/><g/>"));
    tree.File("theme/16x16/apps/Upper.SVGZ", Gzipped(Drawing(sixteen, "<g/><g/><g/><g/>")));
    tree.File("theme/16x16/places/clean.svg", Drawing(sixteen, "<g/><g/><g/>"));
    tree.File("theme/32x32/apps/unlisted.svg", Drawing("width=\"32\" height=\"32\"", "<g/>"));
}

TEST(SvgCheck, ReportsEveryKindOfSvgFileAndNothingElse)
{
    TempTree tree;
    MakeFixtureTheme(tree);
    std::string theme = tree / "theme/";
    std::string apps = theme + "16x16/apps/";
    CheckRun run = Check({theme});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out,
              "clash\t" + theme + "16x16/apps\tat 16 (scale 1): GTK 2, GTK 4, Qt 5, Qt 6 take 16x16/apps; GTK 3 takes "
              "16x16/places | at 8 (scale 2): GTK 3 takes 16x16/places; GTK 4, Qt 5, Qt 6 take 16x16/apps; 1 icon: clean\n"
              "bad-name\t" + apps + "Bad Name.svg\ta space: gtk-update-icon-cache refuses it and writes no cache for the whole theme\n"
              "bad-name\t" + apps + "Upper.SVGZ\tupper-case extension .SVGZ, which lookup never asks for\n"
              "too-large\t" + apps + "bomb.svgz\tinflates to more than 8388608 bytes\n"
              "damaged\t" + apps + "broken.svg\tXML parse error: Error domain 1 code 77 on line 1 column 93 of "
              "data: Premature end of data in tag svg line 1\n"
              "duplicate\t" + apps + "copy.svg\t" + apps + "clean.svg\n"
              "dangling-link\t" + apps + "dangling.svg\tmissing.svg\n"
              "special-file\t" + apps + "fifo.svg\tfifo\n"
              "size-mismatch\t" + apps + "large.svg\tdrawn for 48x48, in a 16x16 folder\n"
              "embedded-raster\t" + apps + "linked.svg\t<image> links to ../../photo.jpg, not opened\n"
              "link-loop\t" + apps + "loop.svg\tloop.svg\n"
              "embedded-raster\t" + apps + "photo.svg\ta 4x3 PNG picture\n"
              "not-svg\t" + apps + "png-inside.svg\ta PNG file\n"
              "duplicate\t" + apps + "same.png\t" + apps + "png-inside.svg\n"
              "not-svg\t" + apps + "text-link.svg\ta link saved as a text file: clean.svg\n"
              "external-reference\t" + apps + "uses.svg\t<use> links to http://example.org/a.svg#a, not opened\n"
              "link-outside\t" + apps + "zero.svg\t/dev/zero\n"
              "special-file\t" + apps + "zero.svg\tcharacter device, through the link to /dev/zero\n"
              "size-mismatch\t" + theme + "22x22/apps/far.svg\tdrawn for 32x32, in a 20x20 to 24x24 folder\n"
              "unlisted-folder\t" + theme + "32x32/apps\t" + theme + "index.theme\n");
    EXPECT_EQ(run.Err, "glimmerbox: 1 PNG file, 26 SVG files, 20 problems: 2 bad-name, 1 clash, 1 damaged, "
                       "1 dangling-link, 2 duplicate, 2 embedded-raster, 1 external-reference, 1 link-loop, "
                       "1 link-outside, 2 not-svg, 2 size-mismatch, 2 special-file, 1 too-large, "
                       "1 unlisted-folder\n");
}

// The peak resident size of a child that audits folder, with its drawing workers' peak
// together (as it tells it), in KiB; the findings go to out.
long CheckPeakKiB(const std::string& folder, const std::string& out)
{
    std::string errors = out + ".err";
    pid_t child = fork();
    if (child == 0) {
        setenv("GLIMMERBOX_DRAW_FIGURES", "1", 1);
        // the heavy drawings are honest ones, however slow the machine
        setenv("GLIMMERBOX_DRAW_SECONDS", "600", 1);
        FILE* lines = fopen(out.c_str(), "w");
        FILE* err = fopen(errors.c_str(), "w");
        int status = RunThemeCheck({folder}, lines, err);
        fclose(lines);
        fclose(err);
        _exit(status);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 1)
        return -1;
    FILE* err = fopen(errors.c_str(), "r");
    char line[512];
    size_t started = 0;
    long workers = -1;
    while (err && fgets(line, sizeof line, err))
        sscanf(line, "glimmerbox: drawing workers: %zu started, %ld KiB", &started, &workers);
    if (err)
        fclose(err);
    return workers < 0 ? -1 : usage.ru_maxrss + workers;
}

TEST(SvgCheck, HostileFilesEndInAFindingWithinTheMemoryBudget)
{
    TempTree tree;
    std::string folder = "hostile/scalable/";
    tree.File(folder + "laughs.svg", BillionLaughs());
    tree.File(folder + "quadratic.svg", QuadraticBlowup());
    tree.File(folder + "entity-elements.svg", EntityOfElements());
    tree.File(folder + "nested.svg", NestedGroups(100000));
    tree.File(folder + "bomb.svgz", GzippedZeros(256u << 20));
    tree.Link(folder + "zero.svg", "/dev/zero");
    tree.Fifo(folder + "fifo-itself.svg");
    tree.Fifo("hostile/fifo");
    tree.Link(folder + "fifo.svg", "../fifo");
    // a file of 100 MB, all of it a hole
    int fd = open((tree / (folder + "huge.svg")).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 100 << 20), 0);
    close(fd);
    // drawings the renderer loads, each holding it at tens of MiB: on every core at once,
    // unbounded, they would take gigabytes
    for (int i = 0; i < 24; ++i)
        tree.File(folder + "heavy-" + std::to_string(i) + ".svg",
                  FlatElements(MaxSvgElements - 1) + "<!--" + std::to_string(i) + "-->");
    std::string out = tree / "findings";
    long peak = CheckPeakKiB(tree / "hostile", out);
    ASSERT_GT(peak, 0);
    printf("[figure] SVG hostile tree: peak memory %ld MiB, with the drawing workers'\n", peak / 1024);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(peak, 200L << 10);
#endif
    FILE* lines = fopen(out.c_str(), "r");
    ASSERT_NE(lines, nullptr);
    std::string text;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, lines))
        text += buffer;
    fclose(lines);
    std::string path = tree / folder;
    for (const std::string& line : {
             "too-large\t" + path + "bomb.svgz\tinflates to more than 8388608 bytes\n",
             "too-large\t" + path + "entity-elements.svg\t200001 elements, more than 20000\n",
             "special-file\t" + path + "fifo-itself.svg\tfifo\n",
             "special-file\t" + path + "fifo.svg\tfifo, through the link to ../fifo\n",
             "too-large\t" + path + "huge.svg\t104857600 bytes, more than 8388608\n",
             "too-large\t" + path + "laughs.svg\tentities expand to more than 8388608 bytes\n",
             "too-large\t" + path + "nested.svg\t100001 elements, more than 20000\n",
             "too-large\t" + path + "quadratic.svg\tentities expand to more than 8388608 bytes\n",
             "special-file\t" + path + "zero.svg\tcharacter device, through the link to /dev/zero\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // a drawing within the limits is clean, or at most slow to draw where the machine (or a
    // sanitizer's allocator) is slow
    for (size_t at = text.find("heavy-"); at != std::string::npos; at = text.find("heavy-", at + 1)) {
        std::string line = text.substr(text.rfind('\n', at) + 1, text.find('\n', at) - text.rfind('\n', at) - 1);
        EXPECT_EQ(line.compare(0, 13, "slow-to-draw\t"), 0) << line;
    }
}

} // namespace
