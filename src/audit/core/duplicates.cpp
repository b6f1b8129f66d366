// The duplicate search of the audit: equal size first, then equal hash, then equal bytes.
#include "audit/core/duplicates.h"

#include "png/core/read_up_to.h"
#include "audit/core/work_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// On the stack: a search over thousands of equal files allocates nothing per comparison.
constexpr size_t CompareBlockSize = 16u << 10;

// A file descriptor that closes itself.
struct OpenFile {
    int Fd;
    explicit OpenFile(const std::string& path)
        : Fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}
    ~OpenFile() { if (Fd >= 0) close(Fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

bool SameBytes(const std::string& a, const std::string& b)
{
    OpenFile first(a), second(b);
    if (first.Fd < 0 || second.Fd < 0)
        return false;
    char left[CompareBlockSize], right[CompareBlockSize];
    for (;;) {
        ssize_t got = ReadUpTo(first.Fd, left, sizeof left);
        if (got < 0 || ReadUpTo(second.Fd, right, sizeof right) != got)
            return false;
        if (memcmp(left, right, static_cast<size_t>(got)) != 0)
            return false;
        if (static_cast<size_t>(got) < CompareBlockSize)
            return true;
    }
}

enum class Likeness : char { Different, SameFile, SameBytes };

Likeness Compare(const std::vector<std::string>& paths, const std::vector<FileCheck>& checks,
                 size_t original, size_t member)
{
    if (checks[original].Device == checks[member].Device && checks[original].Inode == checks[member].Inode)
        return Likeness::SameFile;
    return SameBytes(paths[original], paths[member]) ? Likeness::SameBytes : Likeness::Different;
}

using Group = std::vector<size_t>;

std::vector<Group> GroupsOfEqualHash(const std::vector<std::string>& paths,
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
    std::vector<Group> groups;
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

struct Comparison {
    size_t Original;
    size_t Member;
    Likeness Result;
};

// One round: every member of every group against its group's first, all on the pool. The
// members of other bytes form the groups of the next round, whose first is the earliest of
// them; with a hash worth its name there is no next round.
std::vector<Group> CompareRound(const std::vector<std::string>& paths, std::vector<FileCheck>& checks,
                                const std::vector<Group>& groups, unsigned threadCount)
{
    std::vector<Comparison> comparisons;
    for (const Group& group : groups)
        for (size_t i = 1; i < group.size(); ++i)
            comparisons.push_back(Comparison{group[0], group[i], Likeness::Different});
    RunOnWorkers(comparisons.size(), threadCount, [&](size_t i) {
        comparisons[i].Result = Compare(paths, checks, comparisons[i].Original, comparisons[i].Member);
    });
    std::vector<Group> next;
    Group leftover;
    for (size_t i = 0; i < comparisons.size(); ++i) {
        const Comparison& comparison = comparisons[i];
        if (comparison.Result == Likeness::SameBytes)
            checks[comparison.Member].Findings.push_back(
                CheckFinding{paths[comparison.Member], FindingKind::Duplicate, paths[comparison.Original]});
        else if (comparison.Result == Likeness::Different)
            leftover.push_back(comparison.Member);
        bool groupEnds = i + 1 == comparisons.size() || comparisons[i + 1].Original != comparison.Original;
        if (groupEnds) {
            if (leftover.size() > 1)
                next.push_back(leftover);
            leftover.clear();
        }
    }
    return next;
}

} // namespace

void FindDuplicates(const std::vector<std::string>& paths, std::vector<FileCheck>& checks,
                    unsigned threadCount)
{
    std::vector<Group> groups = GroupsOfEqualHash(paths, checks);
    while (!groups.empty())
        groups = CompareRound(paths, checks, groups, threadCount);
}
