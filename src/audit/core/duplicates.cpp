// The duplicate search of the audit: equal size first, then equal hash, then equal bytes.
#include "audit/core/duplicates.h"

#include "audit/core/content_hash.h"
#include "png/core/read_up_to.h"
#include "scan/core/work_pool.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// On the stack: a search over thousands of equal files allocates nothing per file.
constexpr size_t ReadBlockSize = 16u << 10;

// A file descriptor that closes itself.
struct OpenFile {
    int Fd;
    explicit OpenFile(int fd) : Fd(fd) {}
    ~OpenFile() { if (Fd >= 0) close(Fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

// The file the check looked at, still of the size it had then.
bool IsCheckedFile(int fd, const FileCheck& check)
{
    struct stat st;
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == check.Device &&
           st.st_ino == check.Inode && st.st_size == check.Size;
}

struct Candidate {
    size_t Index;           // into entries and checks
    bool Hashed = false;
    uint64_t Hash = 0;
    size_t SameFileAs;      // the first candidate that is the same file (itself when none is)
};

bool HashWholeFile(const AuditRoot& root, const IconEntry& entry, const FileCheck& check, uint64_t& hash)
{
    OpenFile file(OpenEntryFile(root, entry));
    if (!IsCheckedFile(file.Fd, check))
        return false;
    ContentHasher hasher;
    unsigned char block[ReadBlockSize];
    off_t total = 0;
    for (;;) {
        ssize_t got = ReadUpTo(file.Fd, block, sizeof block);
        if (got < 0)
            return false;
        hasher.Add(block, static_cast<size_t>(got));
        total += got;
        if (total > check.Size)
            return false;
        if (static_cast<size_t>(got) < sizeof block)
            break;
    }
    hash = hasher.Finish();
    return total == check.Size;
}

// Names of one file (hard links) have its bytes: the file is read and hashed once, under
// the first of its names, and the others take its hash. The hash only groups the files to
// compare; two names are reported alike only once their bytes, read again, are.
void MarkSameFiles(std::vector<Candidate>& candidates, const std::vector<FileCheck>& checks)
{
    std::vector<size_t> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto fileOf = [&](size_t i) {
        const FileCheck& check = checks[candidates[i].Index];
        return std::make_pair(check.Device, check.Inode);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fileOf(a) < fileOf(b); });
    for (size_t at = 0; at < order.size(); ++at)
        candidates[order[at]].SameFileAs =
            at > 0 && fileOf(order[at - 1]) == fileOf(order[at]) ? candidates[order[at - 1]].SameFileAs : order[at];
}

// Reads and hashes the candidates at which, on the pool.
void HashEach(const IconEntries& entries, const AuditRoot& root, const std::vector<FileCheck>& checks,
              std::vector<Candidate>& candidates, const std::vector<size_t>& which, unsigned threadCount)
{
    RunOnWorkers(which.size(), threadCount, [&](size_t k) {
        Candidate& candidate = candidates[which[k]];
        candidate.Hashed = HashWholeFile(root, entries[candidate.Index], checks[candidate.Index], candidate.Hash);
    });
}

void HashCandidates(const IconEntries& entries, const AuditRoot& root, const std::vector<FileCheck>& checks,
                    std::vector<Candidate>& candidates, unsigned threadCount)
{
    MarkSameFiles(candidates, checks);
    std::vector<size_t> firsts;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].SameFileAs == i)
            firsts.push_back(i);
    HashEach(entries, root, checks, candidates, firsts, threadCount);
    // a name whose file's first name was not hashed (it changed meanwhile) is read itself
    std::vector<size_t> alone;
    for (size_t i = 0; i < candidates.size(); ++i) {
        Candidate& candidate = candidates[i];
        const Candidate& first = candidates[candidate.SameFileAs];
        if (candidate.SameFileAs == i)
            continue;
        if (first.Hashed) {
            candidate.Hashed = true;
            candidate.Hash = first.Hash;
        } else {
            alone.push_back(i);
        }
    }
    HashEach(entries, root, checks, candidates, alone, threadCount);
}

bool SameBytes(const AuditRoot& root, const IconEntry& a, const IconEntry& b)
{
    OpenFile first(OpenEntryFile(root, a)), second(OpenEntryFile(root, b));
    if (first.Fd < 0 || second.Fd < 0)
        return false;
    unsigned char left[ReadBlockSize], right[ReadBlockSize];
    for (;;) {
        ssize_t got = ReadUpTo(first.Fd, left, sizeof left);
        if (got < 0 || ReadUpTo(second.Fd, right, sizeof right) != got)
            return false;
        if (memcmp(left, right, static_cast<size_t>(got)) != 0)
            return false;
        if (static_cast<size_t>(got) < sizeof left)
            return true;
    }
}

using Group = std::vector<size_t>;   // indexes into entries, in path order

// The compared files of a size that another shares, sorted by size and then by path.
std::vector<Candidate> FilesOfSharedSize(const std::vector<FileCheck>& checks,
                                         const std::vector<std::string>& paths)
{
    std::vector<size_t> compared;
    for (size_t i = 0; i < checks.size(); ++i)
        if (checks[i].Compared)
            compared.push_back(i);
    std::sort(compared.begin(), compared.end(), [&](size_t a, size_t b) {
        if (checks[a].Size != checks[b].Size)
            return checks[a].Size < checks[b].Size;
        return paths[a] < paths[b];
    });
    std::vector<Candidate> shared;
    for (size_t at = 0; at < compared.size(); ++at) {
        off_t size = checks[compared[at]].Size;
        bool sharedSize = (at > 0 && checks[compared[at - 1]].Size == size) ||
                          (at + 1 < compared.size() && checks[compared[at + 1]].Size == size);
        if (sharedSize)
            shared.push_back(Candidate{compared[at], false, 0, 0});
    }
    return shared;
}

// Files of equal size and hash, each group in path order.
std::vector<Group> GroupsOfEqualHash(std::vector<Candidate>& candidates, const std::vector<FileCheck>& checks)
{
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](const Candidate& candidate) { return !candidate.Hashed; }),
                     candidates.end());
    // stable: the path order within a size is kept among equal hashes
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        if (checks[a.Index].Size != checks[b.Index].Size)
            return checks[a.Index].Size < checks[b.Index].Size;
        return a.Hash < b.Hash;
    });
    std::vector<Group> groups;
    for (size_t start = 0; start < candidates.size();) {
        size_t end = start + 1;
        while (end < candidates.size() && checks[candidates[end].Index].Size == checks[candidates[start].Index].Size &&
               candidates[end].Hash == candidates[start].Hash)
            ++end;
        if (end - start > 1) {
            Group group;
            for (size_t i = start; i < end; ++i)
                group.push_back(candidates[i].Index);
            groups.push_back(std::move(group));
        }
        start = end;
    }
    return groups;
}

enum class Likeness : char { Different, SameFile, SameBytes };

struct Comparison {
    size_t Original;
    size_t Member;
    Likeness Result;
};

Likeness Compare(const IconEntries& entries, const AuditRoot& root, const std::vector<FileCheck>& checks,
                 size_t original, size_t member)
{
    if (checks[original].Device == checks[member].Device && checks[original].Inode == checks[member].Inode)
        return Likeness::SameFile;
    return SameBytes(root, entries[original], entries[member]) ? Likeness::SameBytes : Likeness::Different;
}

// One round: every member of every group against its group's first, all on the pool. The
// members of other bytes form the groups of the next round, whose first is the earliest of
// them; with a keyed hash, only a file changed meanwhile leads to a next round.
std::vector<Group> CompareRound(const IconEntries& entries, const AuditRoot& root,
                                const std::vector<std::string>& paths, std::vector<FileCheck>& checks,
                                const std::vector<Group>& groups, unsigned threadCount)
{
    std::vector<Comparison> comparisons;
    for (const Group& group : groups)
        for (size_t i = 1; i < group.size(); ++i)
            comparisons.push_back(Comparison{group[0], group[i], Likeness::Different});
    RunOnWorkers(comparisons.size(), threadCount, [&](size_t i) {
        comparisons[i].Result = Compare(entries, root, checks, comparisons[i].Original, comparisons[i].Member);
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

std::vector<std::string> PathsOfCompared(const IconEntries& entries, const std::vector<FileCheck>& checks)
{
    std::vector<std::string> paths(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (checks[i].Compared)
            paths[i] = entries[i].FolderPath + entries[i].FileName;
    return paths;
}

} // namespace

void FindDuplicates(const IconEntries& entries, const AuditRoot& root, std::vector<FileCheck>& checks,
                    unsigned threadCount)
{
    std::vector<std::string> paths = PathsOfCompared(entries, checks);
    std::vector<Candidate> candidates = FilesOfSharedSize(checks, paths);
    HashCandidates(entries, root, checks, candidates, threadCount);
    std::vector<Group> groups = GroupsOfEqualHash(candidates, checks);
    while (!groups.empty())
        groups = CompareRound(entries, root, paths, checks, groups, threadCount);
}
