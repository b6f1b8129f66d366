// A baseline: the findings of an earlier text report, left out of the next one, so that a
// CI job fails on new findings only.
#include "audit/core/baseline_file.h"

#include "audit/core/path_escape.h"
#include "png/core/read_up_to.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* KindOfNonFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a fifo";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

std::string NotAFile(mode_t mode)
{
    return std::string(KindOfNonFile(mode)) + ", not a regular file";
}

std::string TooLarge(unsigned long long size)
{
    return std::to_string(size) + " bytes, more than the " + std::to_string(BaselineByteLimit >> 20) +
           " MiB a baseline may hold";
}

// A report of another format: a text report's lines begin with a kind's name, never with '{'.
std::string OtherFormat(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{')
        return "";
    // a SARIF log names its schema near its start; a JSON report's first line is a finding
    std::string head = text.substr(first, 4096);
    bool sarif = head.find("\"$schema\"") != std::string::npos && head.find("sarif") != std::string::npos;
    return sarif ? "a SARIF log, not a text report (make the baseline with --format=text)"
                 : "a JSON report, not a text report (make the baseline with --format=text)";
}

// The file's bytes: stat before open, so that a device is never opened, and fstat after,
// since the name may change between; a fifo put there meanwhile is opened without waiting.
std::string ReadWhole(const std::string& path, std::string& text)
{
    struct stat named;
    if (stat(path.c_str(), &named) != 0)
        return strerror(errno);
    if (!S_ISREG(named.st_mode))
        return NotAFile(named.st_mode);
    if (static_cast<unsigned long long>(named.st_size) > BaselineByteLimit)
        return TooLarge(named.st_size);
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return strerror(errno);
    struct stat opened;
    std::string fault;
    if (fstat(fd, &opened) != 0)
        fault = strerror(errno);
    else if (!S_ISREG(opened.st_mode))
        fault = NotAFile(opened.st_mode);
    else if (static_cast<unsigned long long>(opened.st_size) > BaselineByteLimit)
        fault = TooLarge(opened.st_size);
    if (fault.empty()) {
        // one byte past the limit tells a file that grew since fstat
        text.resize(BaselineByteLimit + 1);
        ssize_t got = ReadUpTo(fd, &text[0], text.size());
        if (got < 0)
            fault = strerror(errno);
        else if (static_cast<size_t>(got) > BaselineByteLimit)
            fault = TooLarge(got);
        text.resize(got < 0 ? 0 : got);
    }
    close(fd);
    return fault;
}

} // namespace

std::string ReadBaselineFile(const std::string& path, BaselineLines& lines)
{
    std::string text;
    std::string fault = ReadWhole(path, text);
    if (!fault.empty())
        return fault;
    if (text.find('\0') != std::string::npos)
        return "not text: it holds a NUL byte";
    fault = OtherFormat(text);
    if (!fault.empty())
        return fault;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // a line of the audit never holds a CR of its own: it writes one as \r
        size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r')
            --length;
        lines.insert(text.substr(start, length));
        start = end + 1;
    }
    return "";
}

namespace {

using FolderSet = std::set<std::string>;   // escaped as the lines write them

// The folders a clash line's detail names: what follows each " take " or " takes " up to the
// next "; " or " | ", before the count of its icons.
FolderSet FoldersOfClashDetail(const std::string& detail)
{
    FolderSet folders;
    size_t icons = detail.rfind(" icon");
    size_t end = icons == std::string::npos ? detail.size() : detail.rfind("; ", icons);
    if (end == std::string::npos)
        end = detail.size();
    for (size_t at = 0; at < end;) {
        size_t take = detail.find(" take", at);
        if (take == std::string::npos || take >= end)
            break;
        size_t start = detail.compare(take, 7, " takes ") == 0 ? take + 7 : take + 6;
        size_t stop = std::min({detail.find("; ", start), detail.find(" | ", start), end});
        folders.insert(detail.substr(start, stop - start));
        at = stop;
    }
    return folders;
}

// The clash lines by kind and path: a clash is matched by its folders, whatever icons it
// names, so that a new icon of a known clash is no new finding.
using ClashLines = std::map<std::string, std::set<FolderSet>>;

ClashLines ClashLinesOf(const BaselineLines& lines)
{
    ClashLines clashes;
    for (const std::string& line : lines) {
        if (line.compare(0, 6, "clash\t") != 0)
            continue;
        size_t tab = line.find('\t', 6);
        if (tab != std::string::npos)
            clashes[line.substr(0, tab)].insert(FoldersOfClashDetail(line.substr(tab + 1)));
    }
    return clashes;
}

bool HoldsClash(const ClashLines& clashes, const CheckFinding& finding)
{
    if (finding.Kind != FindingKind::Clash || !finding.Answers || finding.Answers->Folders.empty())
        return false;
    auto known = clashes.find(std::string(FindingKindName(finding.Kind)) + '\t' + EscapeBytes(finding.Path));
    if (known == clashes.end())
        return false;
    FolderSet folders;
    for (const std::string& folder : finding.Answers->Folders)
        folders.insert(EscapeBytes(folder));
    return known->second.count(folders) > 0;
}

} // namespace

size_t DropBaselined(CheckFindings& findings, const BaselineLines& lines)
{
    if (lines.empty())
        return 0;
    ClashLines clashes = ClashLinesOf(lines);
    size_t before = findings.size();
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&](const CheckFinding& finding) {
                                      return lines.count(FindingLine(finding)) > 0 || HoldsClash(clashes, finding);
                                  }),
                   findings.end());
    return before - findings.size();
}
