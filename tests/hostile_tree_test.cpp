// A hostile size folder through the real window: deep nesting under few open files, paths
// past PATH_MAX, a huge folder, strange names, broken, lying and sparse PNG files, link
// loops, devices, fifos, a fifo with a writer waiting on it, unreadable folders, vanishing
// files.
#include "app/core/app_state.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "gui_fixture.h"
#include "icon_row_reader.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "scan/core/walker.h"
#include "temp_tree.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int DeepLevels = 500;
// The suite runs allowed this many open files, fewer than the deep nesting has levels.
constexpr rlim_t OpenFileLimit = 256;
constexpr int OverlongLevels = 20;   // of 250-byte names: past PATH_MAX from level 17 on
const std::string OverlongName(250, 'o');
constexpr int SparseChunks = 8;      // of 2 GiB, stored as holes: a 16 GiB file
constexpr int CrowdSize = 50000;
constexpr uid_t NobodyId = 65534;
const std::string LongName = std::string(251, 'n') + ".png";   // 255 bytes, the most a name holds

// Shown forms: control characters as their visible symbols, invalid bytes as U+FFFD.
struct StrangeName { const char* raw; const char* shown; };
const StrangeName StrangeNames[] = {
    {"new\nline.png", "new\u240Aline.png"},
    {"tab\there.png", "tab\u2409here.png"},
    {"-leading-dash.png", "-leading-dash.png"},
    {"bad\xFF\xFE.png", "bad\uFFFD\uFFFD.png"},
    {"bell\a.png", "bell\u2407.png"},
};

void AppendBigEndian(std::string& out, unsigned long value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, const char* type, const std::string& data)
{
    AppendBigEndian(png, data.size());
    std::string body = std::string(type, 4) + data;
    png += body;
    AppendBigEndian(png, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

std::string Deflate(z_stream& stream, const std::string& input, int flush)
{
    std::string output;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    char buffer[65536];
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        output.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
    return output;
}

// zlib data of mebibytes MiB of zero bytes, made from one compressed MiB repeated: after a
// full flush the compressor starts afresh, so every further MiB compresses to the same bytes.
std::string ZeroStream(int mebibytes)
{
    z_stream stream = {};
    deflateInit(&stream, 9);
    std::string zeros(1u << 20, '\0');
    std::string data = Deflate(stream, zeros, Z_FULL_FLUSH);
    std::string again = Deflate(stream, zeros, Z_FULL_FLUSH);
    std::string end = Deflate(stream, "", Z_FINISH);
    deflateEnd(&stream);
    for (int i = 1; i < mebibytes; ++i)
        data += again;
    uLong oneMiB = adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    uLong sum = oneMiB;
    for (int i = 1; i < mebibytes; ++i)
        sum = adler32_combine(sum, oneMiB, static_cast<z_off_t>(zeros.size()));
    end.resize(end.size() - 4);
    AppendBigEndian(end, sum);
    return data + end;
}

// A well-formed header announcing width x height RGBA pixels, and 4 GiB of pixel rows in
// 4 MiB of file: a decoder that believed the header would fill gigabytes before the data
// ran out.
std::string LyingPng(unsigned width, unsigned height)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", ZeroStream(4096));
    AppendChunk(png, "IEND", "");
    return png;
}

// A valid 32 x 32 PNG whose header is followed by SparseChunks ancillary chunks of 2 GiB
// left as holes: 16 GiB of file, a few KiB on disk.
void WriteSparsePng(const std::string& path)
{
    const unsigned long Largest = 0x7fffffff;
    std::string png = MakePng(32, 32);
    const size_t headerEnd = 33;   // the signature and IHDR
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    off_t at = 0;
    auto put = [&](const std::string& bytes) {
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
        at += static_cast<off_t>(bytes.size());
    };
    put(png.substr(0, headerEnd));
    for (int i = 0; i < SparseChunks; ++i) {
        std::string header;
        AppendBigEndian(header, Largest);
        put(header + "hoLe");
        at += static_cast<off_t>(Largest) + 4;   // the data and its CRC
    }
    put(png.substr(headerEnd));
    close(fd);
}

// A process that opens a fifo for writing and so waits until a reader opens it; it goes
// when the test does.
struct BlockedWriter {
    pid_t Child = -1;
    explicit BlockedWriter(const std::string& fifo)
    {
        Child = fork();
        if (Child != 0)
            return;
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        int fd = open(fifo.c_str(), O_WRONLY);
        _exit(fd >= 0 && write(fd, "x", 1) == 1 ? 0 : 1);
    }
    ~BlockedWriter()
    {
        if (Child > 0) {
            kill(Child, SIGKILL);
            waitpid(Child, nullptr, 0);
        }
    }
    bool StillWaiting() { return Child > 0 && waitpid(Child, nullptr, WNOHANG) == 0; }
};

std::string DeepFile()
{
    std::string path = "deep/";
    for (int i = 0; i < DeepLevels; ++i)
        path += "d/";
    return path + "bottom.png";
}

// The size-folder-relative path of the icon on the given level of the overlong chain.
std::string OverlongFile(int level)
{
    std::string path = "overlong/";
    for (int i = 0; i < level; ++i)
        path += OverlongName + "/";
    return path + "far.png";
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_type == DT_REG)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// The tree is built once: the folder of 50,000 files takes a while even on a fast disk.
struct HostileTree {
    TempTree Tree;
    std::set<std::string> Expected;   // size-folder-relative paths of the files to be listed
    std::string Size;                  // Tree.Root + "32x32/"

    HostileTree() : Size(Tree.Root + "32x32/")
    {
        chmod(Tree.Root.c_str(), 0755);   // the unprivileged walk has to get in
        Add("normal.png", MakePng(32, 32));
        BuildDeepNesting();
        BuildCrowd();
        for (const StrangeName& name : StrangeNames)
            Add(std::string("names/") + name.raw, MakePng(2, 2));
        Add("names/" + LongName, MakePng(2, 2));
        BuildBrokenFiles();
        BuildSpecialEntries();
    }
    void Add(const std::string& path, const std::string& content)
    {
        Tree.File("32x32/" + path, content);
        Expected.insert(path);
    }
    // an icon on every level of the deep nesting, and a chain whose paths grow past PATH_MAX
    void BuildDeepNesting()
    {
        Add(DeepFile(), MakePng(4, 4));
        Tree.Chain("32x32/deep", DeepLevels, "d", "level.png", MakePng(1, 1));
        std::string folder = "deep/";
        for (int i = 0; i < DeepLevels; ++i) {
            folder += "d/";
            Expected.insert(folder + "level.png");
        }
        Tree.Chain("32x32/overlong", OverlongLevels, OverlongName, "far.png", MakePng(5, 5));
        for (int i = 1; i <= OverlongLevels; ++i)
            Expected.insert(OverlongFile(i));
    }
    void BuildCrowd()
    {
        Tree.Folder("32x32/crowd");
        std::string tiny = MakePng(1, 1);
        char name[32];
        for (int i = 0; i < CrowdSize; ++i) {
            snprintf(name, sizeof name, "crowd/c%05d.png", i);
            std::ofstream(Size + name, std::ios::binary) << tiny;
            Expected.insert(name);
        }
    }
    void BuildBrokenFiles()
    {
        Add("broken/empty.png", "");
        std::string whole = MakePng(64, 64);
        Add("broken/truncated.png", whole.substr(0, whole.size() / 2));
        Add("broken/huge-header.png", LyingPng(60000, 60000));
        std::string crashers = std::string(GLIMMER_TESTDATA) + "/testpngs/crashers/";
        for (const std::string& name : FilesIn(crashers)) {
            Tree.CopyFrom("32x32/crashers/" + name, crashers + name);
            Expected.insert("crashers/" + name);
        }
    }
    void BuildSpecialEntries()
    {
        Tree.Link("32x32/loop/a.png", "b.png");
        Tree.Link("32x32/loop/b.png", "a.png");
        Tree.Link("32x32/loop/zero.png", "/dev/zero");
        Tree.Fifo("32x32/special/pipe.png");
        Tree.Fifo("32x32/special/waited-on.png");
        Tree.Folder("32x32/sparse");
        WriteSparsePng(Size + "sparse/holes.png");
        Expected.insert({"loop/a.png", "loop/b.png", "loop/zero.png", "special/pipe.png", "special/waited-on.png",
                         "sparse/holes.png"});
        Tree.File("32x32/locked/hidden.png", MakePng(2, 2));
        chmod((Size + "locked").c_str(), 0);
    }
};

HostileTree* Hostile = nullptr;

struct ShownRow {
    std::string Shown, Link, Colour;
    int Width = 0, Height = 0;   // 0 without a picture
};

ShownRow ReadRow(GtkTreeModel* model, GtkTreeIter* iter)
{
    IconRowRead read = ReadIconRow(model, iter);
    return {read.Name, read.Link, read.Colour, read.Width, read.Height};
}

// Every row by its size-folder-relative path, from the bytes the row keeps.
std::map<std::string, ShownRow> RowsByPath(int& rowCount)
{
    std::map<std::string, ShownRow> rows;
    rowCount = 0;
    GtkTreeModel* model = GTK_TREE_MODEL(Ui.IconStore);
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
         valid = gtk_tree_model_iter_next(model, &iter)) {
        ++rowCount;
        std::string path = IconRowRawText(model, &iter, IconRawPathColumn) + IconRowRawText(model, &iter, IconRawNameColumn);
        rows[path.substr(Hostile->Size.size())] = ReadRow(model, &iter);
    }
    return rows;
}

std::set<std::string> KeysOf(const std::map<std::string, ShownRow>& rows)
{
    std::set<std::string> keys;
    for (const auto& row : rows)
        keys.insert(row.first);
    return keys;
}

// What the walker finds, as size-folder-relative paths, in a child process that gives up
// root first; a child that cannot finish in time counts as a hang.
bool WalkAsNobody(std::set<std::string>& found, std::string& problem)
{
    int channel[2];
    if (pipe(channel) != 0) {
        problem = "no pipe";
        return false;
    }
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        bool dropped = geteuid() != 0 ||
                       (setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0);
        IconEntries entries;
        if (dropped)
            ScanIconFiles(Hostile->Size, WalkOptions(), entries);
        std::string report = dropped ? "" : "!could not become nobody\n";
        for (const IconEntry& entry : entries)
            report += (entry.FolderPath + entry.FileName).substr(Hostile->Size.size()) + '\0';
        for (size_t done = 0; done < report.size();) {
            ssize_t part = write(channel[1], report.data() + done, report.size() - done);
            if (part <= 0)
                break;
            done += static_cast<size_t>(part);
        }
        _exit(0);   // no exit handlers, no leak check of a copy of the parent
    }
    close(channel[1]);
    std::string report;
    gint64 deadline = g_get_monotonic_time() + 120 * G_USEC_PER_SEC;
    pollfd wait = {channel[0], POLLIN, 0};
    char buffer[65536];
    while (g_get_monotonic_time() < deadline && poll(&wait, 1, 1000) >= 0) {
        ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        report.append(buffer, static_cast<size_t>(got));
    }
    close(channel[0]);
    if (g_get_monotonic_time() >= deadline) {
        kill(child, SIGKILL);
        problem = "the unprivileged walk hung";
    }
    waitpid(child, nullptr, 0);
    if (report.rfind("!", 0) == 0)
        problem = report.substr(1);
    for (size_t start = 0; start < report.size();) {
        size_t end = report.find('\0', start);
        found.insert(report.substr(start, end - start));
        start = end + 1;
    }
    return problem.empty();
}

rlimit SavedOpenFiles;

struct HostileTreeTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        getrlimit(RLIMIT_NOFILE, &SavedOpenFiles);
        rlimit lowered = SavedOpenFiles;
        lowered.rlim_cur = OpenFileLimit;
        setrlimit(RLIMIT_NOFILE, &lowered);
        Hostile = new HostileTree;
    }
    static void TearDownTestSuite()
    {
        setrlimit(RLIMIT_NOFILE, &SavedOpenFiles);   // the removal holds a folder a level
        delete Hostile;
        Hostile = nullptr;
    }
    void TearDown() override { CloseApp(); }
};

} // namespace

// Runs before any window opens, so the forked child is a copy of a process without helper
// threads.
TEST_F(HostileTreeTest, AnUnreadableFolderIsLeftOutSilently)
{
    std::set<std::string> asNobody;
    std::string problem;
    ASSERT_TRUE(WalkAsNobody(asNobody, problem)) << problem;
    std::set<std::string> expected = Hostile->Expected;
    EXPECT_EQ(asNobody, expected) << "everything but the locked folder's contents, nothing twice";

    IconEntries asUs;
    ScanIconFiles(Hostile->Size, WalkOptions(), asUs);
    EXPECT_EQ(asUs.size(), expected.size() + (geteuid() == 0 ? 1 : 0))
        << "root reads the locked folder too, anyone else does not";
}

TEST_F(HostileTreeTest, TheWindowListsExactlyTheRulesRowsAndShowsEveryNameReadably)
{
    Hostile->Tree.File("32x32/gone.png", MakePng(8, 8));
    BlockedWriter writer(Hostile->Size + "special/waited-on.png");
    unsigned long long readBefore = BytesReadSoFar();
    OpenAppOn(Hostile->Tree.Root);
    // the start-up walk has recorded it; the start-up fill has not run yet
    ASSERT_EQ(unlink((Hostile->Size + "gone.png").c_str()), 0);
    ASSERT_TRUE(PumpUntil(
        [] { return StatusText().rfind("Icons: ", 0) == 0 && !WindowTimerRunning(StartupFillTimer); }, 300000))
        << "the start-up fill did not end";
    unsigned long long readDuringFill = BytesReadSoFar() - readBefore;

    std::set<std::string> expected = Hostile->Expected;
    expected.insert("gone.png");
    if (geteuid() == 0)
        expected.insert("locked/hidden.png");
    int rowCount = 0;
    std::map<std::string, ShownRow> rows = RowsByPath(rowCount);
    EXPECT_EQ(rowCount, static_cast<int>(expected.size()));
    EXPECT_EQ(StatusText(), "Icons: " + std::to_string(expected.size()));
    EXPECT_EQ(KeysOf(rows), expected);

    EXPECT_EQ(rows["normal.png"].Width, 32);
    EXPECT_EQ(rows[DeepFile()].Width, 4) << "the file at the bottom of the deep nesting is read too";
    for (int level = 1; level <= OverlongLevels; ++level) {
        const ShownRow& row = rows[OverlongFile(level)];
        EXPECT_EQ(row.Width, 5) << "level " << level << " of the overlong chain";
        EXPECT_EQ(row.Colour, "") << "a plain file, past PATH_MAX or not";
    }
    ASSERT_GT(Hostile->Size.size() + OverlongFile(OverlongLevels).size(), static_cast<size_t>(PATH_MAX));
    EXPECT_EQ(rows["sparse/holes.png"].Width, 32) << "the holes are passed over";
    printf("[figure] hostile tree: %llu MiB read for the start-up fill\n", readDuringFill >> 20);
    EXPECT_LT(readDuringFill, 1ull << 30) << "the 16 GiB of holes are not read";
    EXPECT_TRUE(writer.StillWaiting()) << "the fifo with a writer waiting on it was opened";
    EXPECT_EQ(rows["crowd/c49999.png"].Width, 1);
    for (const StrangeName& name : StrangeNames) {
        const ShownRow& row = rows[std::string("names/") + name.raw];
        EXPECT_EQ(row.Shown, name.shown);
        EXPECT_TRUE(g_utf8_validate(row.Shown.c_str(), -1, nullptr));
        EXPECT_EQ(row.Width, 2) << name.shown << ": a strange name is still read";
    }
    EXPECT_EQ(rows["names/" + LongName].Shown, LongName);
    for (const char* pictureless : {"broken/empty.png", "broken/truncated.png", "broken/huge-header.png",
                                    "loop/a.png", "loop/zero.png", "special/pipe.png", "special/waited-on.png",
                                    "gone.png"})
        EXPECT_EQ(rows[pictureless].Width, 0) << pictureless;

    // links are coloured and show their targets as stored
    EXPECT_EQ(rows["loop/a.png"].Link, "b.png");
    EXPECT_EQ(rows["loop/b.png"].Link, "a.png");
    EXPECT_EQ(rows["loop/zero.png"].Link, "/dev/zero");
    EXPECT_EQ(rows["loop/zero.png"].Colour, LinkTextColour);
    EXPECT_EQ(rows["gone.png"].Link, "") << "a file that vanished has no target to show";
    EXPECT_EQ(rows["gone.png"].Colour, "") << "a failed status is not a link";
    EXPECT_EQ(rows["special/pipe.png"].Colour, "");

    long peak = StatusKilobytes("VmHWM:");
    printf("[figure] hostile tree: %zu rows, peak memory VmHWM %ld MiB\n", expected.size(), peak / 1024);
    RecordProperty("VmHWM_kB", std::to_string(peak));
#if defined(__SANITIZE_ADDRESS__)
    const long limit = 3L << 20;   // shadow memory and the quarantine of freed blocks come on top
#else
    const long limit = 1L << 20;
#endif
    EXPECT_LT(peak, limit) << "a picture that announces 60000 x 60000 pixels is never allocated";
}

TEST_F(HostileTreeTest, ARescanWithoutLinksLeavesTheLinksOut)
{
    OpenAppOn(Hostile->Tree.Root);
    ASSERT_TRUE(PumpUntil([] { return StatusText().rfind("Icons: ", 0) == 0 && !WindowTimerRunning(StartupFillTimer); },
                          300000));
    ClickWidget(Ui.LinkToggle, 14, 14);
    ASSERT_TRUE(PumpUntil([] { return StatusText() == "Wait - update iconfiles ..."; }, 10000));
    ASSERT_TRUE(PumpUntil([] { return StatusText().rfind("Icons: ", 0) == 0 && !WindowTimerRunning(RescanTimer); },
                          300000));

    std::set<std::string> expected = Hostile->Expected;
    for (const char* link : {"loop/a.png", "loop/b.png", "loop/zero.png"})
        expected.erase(link);
    if (geteuid() == 0)
        expected.insert("locked/hidden.png");
    int rowCount = 0;
    std::map<std::string, ShownRow> rows = RowsByPath(rowCount);
    EXPECT_EQ(rowCount, static_cast<int>(expected.size()));
    EXPECT_EQ(KeysOf(rows), expected);
    EXPECT_EQ(rows["special/pipe.png"].Width, 0) << "a fifo is listed but never read";
}
