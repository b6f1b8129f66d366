// The theme audit run as the command runs it, and its output read back as a script would.
#include "check_run.h"

#include "audit/core/theme_check.h"
#include "list/core/decode_pool.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadBack(FILE* file)
{
    std::string text;
    rewind(file);
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    fclose(file);
    return text;
}

} // namespace

CheckRun Check(const std::vector<std::string>& folders)
{
    return Check(folders, CheckOptions());
}

CheckRun Check(const std::vector<std::string>& folders, const CheckOptions& options)
{
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    CheckRun run;
    run.Status = RunThemeCheck(folders, options, out, err);
    run.Out = ReadBack(out);
    run.Err = ReadBack(err);
    return run;
}

namespace {

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the program with the arguments, its standard output into outPath; its exit status.
int RunInto(const std::vector<std::string>& arguments, const std::string& outPath)
{
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0)
            _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string KindList(bool advisoryOnly)
{
    std::string kinds;
    for (int i = 0; i < FindingKindCount; ++i) {
        const FindingKindText& kind = TextOfKind(static_cast<FindingKind>(i));
        if (!advisoryOnly || kind.Advisory)
            kinds += (kinds.empty() ? "" : ",") + std::string(kind.Name);
    }
    return kinds;
}

} // namespace

void ExpectEveryFormatHoldsTheText(const std::vector<std::string>& folders)
{
    TempTree reports;
    CheckRun text = Check(folders);
    ASSERT_NE(text.Out, "") << "a test of the formats needs findings";
    WriteFile(reports / "text", text.Out);
    for (const char* format : {"json", "github", "sarif"}) {
        SCOPED_TRACE(format);
        CheckOptions options;
        options.Format = format;
        options.ToolVersion = "1.2-test";
        CheckRun run = Check(folders, options);
        EXPECT_EQ(run.Status, text.Status);
        EXPECT_EQ(run.Err, text.Err);
        WriteFile(reports / format, run.Out);
        std::vector<std::string> reader = {"python3", GLIMMER_SOURCE_DIR "/tests/read_report.py", format,
                                           reports / format, reports / "text", options.ToolVersion,
                                           KindList(false), KindList(true)};
        reader.insert(reader.end(), folders.begin(), folders.end());
        EXPECT_EQ(RunInto(reader, reports / "verdict"), 0) << ReadFileText(reports / "verdict") << run.Out;
    }
}

std::string Unescaped(const std::string& text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        char code = text[++i];
        if (code == 'x') {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (code == 'u') {
            bytes += Utf8Of(static_cast<uint32_t>(std::stoul(text.substr(i + 1, 4), nullptr, 16)));
            i += 4;
        } else {
            bytes += code == 't' ? '\t' : code == 'n' ? '\n' : code == 'r' ? '\r' : code;
        }
    }
    return bytes;
}

std::string Utf8Of(uint32_t point)
{
    std::string bytes;
    if (point < 0x80)
        return std::string(1, static_cast<char>(point));
    if (point < 0x800) {
        bytes += static_cast<char>(0xC0 | point >> 6);
    } else {
        bytes += static_cast<char>(0xE0 | point >> 12);
        bytes += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    }
    bytes += static_cast<char>(0x80 | (point & 0x3F));
    return bytes;
}

std::vector<ListedPicture> PicturesOfFill(const IconEntries& entries)
{
    std::vector<DecodedEntry> decoded;
    DecodeAllEntries(entries, true, 3, decoded);
    std::vector<ListedPicture> pictures;
    for (const DecodedEntry& result : decoded)
        pictures.push_back(ListedPictureOf(result));
    ReleaseDecodedEntries(decoded);
    return pictures;
}
