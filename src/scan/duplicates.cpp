// The duplicate search of the audit: equal size first, then equal hash, then equal bytes.
#include "scan/duplicates.h"

#include "scan/work_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t CompareBlockSize = 64u << 10;

// A file descriptor that closes itself.
struct OpenFile {
    int Fd;
    explicit OpenFile(const std::string& path)
        : Fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}
    ~OpenFile() { if (Fd >= 0) close(Fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

// Fills buffer as far as the file goes; the count read, or -1 on an error.
ssize_t ReadBlock(int fd, char* buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t part = read(fd, buffer + got, size - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part < 0)
            return -1;
        if (part == 0)
            break;
        got += static_cast<size_t>(part);
    }
    return static_cast<ssize_t>(got);
}

bool SameBytes(const std::string& a, const std::string& b)
{
    OpenFile first(a), second(b);
    if (first.Fd < 0 || second.Fd < 0)
        return false;
    std::vector<char> left(CompareBlockSize), right(CompareBlockSize);
    for (;;) {
        ssize_t got = ReadBlock(first.Fd, left.data(), left.size());
        if (got < 0 || ReadBlock(second.Fd, right.data(), right.size()) != got)
            return false;
        if (memcmp(left.data(), right.data(), static_cast<size_t>(got)) != 0)
            return false;
        if (static_cast<size_t>(got) < CompareBlockSize)
            return true;
    }
}

bool SameFile(const FileCheck& a, const FileCheck& b)
{
    return a.Device == b.Device && a.Inode == b.Inode;
}

// members: indexes of equal size and hash, in path order. Each member is compared with
// the distinct contents met before it, which is almost always just the first member. A
// member is in one group only, so the groups write to the checks side by side.
void SearchGroup(const std::vector<std::string>& paths, std::vector<FileCheck>& checks,
                 const std::vector<size_t>& members)
{
    std::vector<size_t> originals;
    for (size_t member : members) {
        bool matched = false;
        for (size_t original : originals) {
            if (SameFile(checks[original], checks[member])) {
                matched = true;
            } else if (SameBytes(paths[original], paths[member])) {
                checks[member].Findings.push_back(
                    CheckFinding{paths[member], FindingKind::Duplicate, paths[original]});
                matched = true;
            }
            if (matched)
                break;
        }
        if (!matched)
            originals.push_back(member);
    }
}

std::vector<std::vector<size_t>> GroupsOfEqualHash(const std::vector<std::string>& paths,
                                                   const std::vector<FileCheck>& checks)
{
    std::vector<size_t> compared;
    for (size_t i = 0; i < checks.size(); ++i)
        if (checks[i].Compared)
            compared.push_back(i);
    std::sort(compared.begin(), compared.end(), [&](size_t a, size_t b) {
        if (checks[a].Size != checks[b].Size)
            return checks[a].Size < checks[b].Size;
        if (checks[a].Hash != checks[b].Hash)
            return checks[a].Hash < checks[b].Hash;
        return paths[a] < paths[b];
    });
    std::vector<std::vector<size_t>> groups;
    for (size_t start = 0; start < compared.size();) {
        size_t end = start + 1;
        while (end < compared.size() && checks[compared[end]].Size == checks[compared[start]].Size &&
               checks[compared[end]].Hash == checks[compared[start]].Hash)
            ++end;
        if (end - start > 1)
            groups.emplace_back(compared.begin() + static_cast<std::ptrdiff_t>(start),
                                compared.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
    }
    return groups;
}

} // namespace

void FindDuplicates(const std::vector<std::string>& paths, std::vector<FileCheck>& checks,
                    unsigned threadCount)
{
    std::vector<std::vector<size_t>> groups = GroupsOfEqualHash(paths, checks);
    RunOnWorkers(groups.size(), threadCount, [&](size_t i) { SearchGroup(paths, checks, groups[i]); });
}
