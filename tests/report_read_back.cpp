// The audit's reports in every format read back, by a reader of their own, against the text.
#include "report_read_back.h"

#include "audit/core/check_findings.h"
#include "audit/core/theme_check.h"
#include "check_run.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that can't be opened reads as an empty string, so a missing verdict adds nothing to the
// failure message.
std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // reader process is started.
    std::ofstream(path, std::ios::binary) << text;
}

// Runs a program (looked up in PATH) with the arguments, its standard output and error into
// outPath; its exit status.
int RunInto(const std::vector<std::string>& arguments, const std::string& outPath)
{
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both descriptors share one open file and its offset, so output and errors follow each
        // other instead of overwriting.
        if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0)
            _exit(127);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit leaves the test's exit handlers and copied stdio
        // buffers alone in the child.
        _exit(127);
    }
    int status = 0;
    // A child that is killed by a signal gives -1, which can't be mistaken for an exit status of 0
    // to 255.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Joins the names with commas in enum order, without a leading or trailing comma; advisoryOnly
// keeps just the advisory kinds.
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
        // The folders go last because their number varies, while the arguments before them keep
        // fixed positions.
        reader.insert(reader.end(), folders.begin(), folders.end());
        EXPECT_EQ(RunInto(reader, reports / "verdict"), 0) << ReadFileText(reports / "verdict") << run.Out;
    }
}
