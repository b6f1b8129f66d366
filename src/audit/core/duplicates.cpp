// The duplicate search of the audit: equal size first, then equal hash, then equal bytes.
#include "audit/core/duplicates.h"

#include "audit/core/content_hash.h"
#include "png/core/read_up_to.h"
#include "scan/core/work_pool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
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
    return IsCheckedFile(file.Fd, check) && HashOpenFile(file.Fd, check.Size, hash);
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
        if (AuditStopped(root))
            return;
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

// Whether two open files hold the same bytes, exactly size of them.
bool SameBytes(int first, int second, off_t size)
{
    unsigned char left[ReadBlockSize], right[ReadBlockSize];
    for (off_t at = 0;; at += static_cast<off_t>(sizeof left)) {
        ssize_t got = ReadUpToAt(first, left, sizeof left, at);
        if (got < 0 || ReadUpToAt(second, right, sizeof right, at) != got ||
            memcmp(left, right, static_cast<size_t>(got)) != 0)
            return false;
        if (static_cast<size_t>(got) < sizeof left)
            return at + got == size;
    }
}

// Files of one size whose bytes had one hash when they were read for it.
struct Group {
    uint64_t Hash;
    std::vector<size_t> Members;   // indexes into entries, in path order
};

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
            Group group{candidates[start].Hash, {}};
            for (size_t i = start; i < end; ++i)
                group.Members.push_back(candidates[i].Index);
            groups.push_back(std::move(group));
        }
        start = end;
    }
    return groups;
}

// The verdict on one member of a group against the group's first file, its original.
enum class Likeness : char {
    SameFile,          // a name of the original
    SameBytes,
    Gone,              // the member cannot be read again, or no longer has its hashed bytes
    OriginalChanged,   // the original no longer has its hashed bytes: undecided
    Undecided,         // both as hashed, yet other bytes: compared again in the next round
};

struct Comparison {
    size_t Batch;    // the group's place in its batch
    size_t Member;   // into entries
    Likeness Result;
};

// The originals of a batch of groups, each held open for the whole round, so that one
// removed meanwhile is still read whole and a file that cannot be opened is met only once.
struct BatchOriginals {
    std::vector<size_t> Groups;      // into the round's groups
    std::vector<size_t> Originals;   // into entries
    std::vector<int> Fds;
    std::unique_ptr<std::atomic<bool>[]> Changed;   // set by whichever worker sees it
    ~BatchOriginals()
    {
        for (int fd : Fds)
            close(fd);
    }
};

// Open originals per batch: well below any limit of open files.
constexpr size_t BatchSize = 256;

// The group's first member that can be opened as the file that was checked becomes its
// original, and every later one is compared with it; those before it leave the search.
void HoldOriginal(const IconEntries& entries, const AuditRoot& root, const std::vector<FileCheck>& checks,
                  const Group& group, size_t groupAt, BatchOriginals& batch, std::vector<Comparison>& comparisons)
{
    for (size_t at = 0; at + 1 < group.Members.size(); ++at) {
        size_t original = group.Members[at];
        int fd = OpenEntryFile(root, entries[original]);
        if (!IsCheckedFile(fd, checks[original])) {
            if (fd >= 0)
                close(fd);
            continue;
        }
        size_t place = batch.Groups.size();
        batch.Groups.push_back(groupAt);
        batch.Originals.push_back(original);
        batch.Fds.push_back(fd);
        for (size_t i = at + 1; i < group.Members.size(); ++i)
            comparisons.push_back(Comparison{place, group.Members[i], Likeness::Undecided});
        return;
    }
}

// Equal bytes decide at once. Other bytes are read again whole to learn which of the two
// changed since its hash; only when neither did (a collision of the keyed hash) is the
// member compared again, with another original.
Likeness CompareWithOriginal(const IconEntries& entries, const AuditRoot& root, const std::vector<FileCheck>& checks,
                             uint64_t hash, int originalFd, size_t original, size_t member)
{
    const FileCheck& check = checks[member];
    if (check.Device == checks[original].Device && check.Inode == checks[original].Inode)
        return Likeness::SameFile;
    OpenFile file(OpenEntryFile(root, entries[member]));
    if (!IsCheckedFile(file.Fd, check))
        return Likeness::Gone;
    if (SameBytes(originalFd, file.Fd, check.Size))
        return Likeness::SameBytes;
    uint64_t now = 0;
    if (!HashOpenFile(originalFd, check.Size, now) || now != hash)
        return Likeness::OriginalChanged;
    if (!HashOpenFile(file.Fd, check.Size, now) || now != hash)
        return Likeness::Gone;
    return Likeness::Undecided;
}

// Compares the batch's members on the pool; once a group's original is seen changed, its
// other members wait for the next round unread.
void CompareBatch(const IconEntries& entries, const AuditRoot& root, const std::vector<FileCheck>& checks,
                  const std::vector<Group>& groups, BatchOriginals& batch, std::vector<Comparison>& comparisons,
                  unsigned threadCount, DuplicateProbe* probe)
{
    batch.Changed.reset(new std::atomic<bool>[batch.Groups.size()]);
    for (size_t i = 0; i < batch.Groups.size(); ++i)
        batch.Changed[i] = false;
    std::atomic<size_t> compares{0};
    RunOnWorkers(comparisons.size(), threadCount, [&](size_t i) {
        Comparison& comparison = comparisons[i];
        if (batch.Changed[comparison.Batch])
            return;
        compares.fetch_add(1, std::memory_order_relaxed);
        comparison.Result = CompareWithOriginal(entries, root, checks, groups[batch.Groups[comparison.Batch]].Hash,
                                                batch.Fds[comparison.Batch], batch.Originals[comparison.Batch],
                                                comparison.Member);
        if (comparison.Result == Likeness::OriginalChanged)
            batch.Changed[comparison.Batch] = true;
    });
    if (probe)
        probe->Compares += compares;
}

// The findings of a compared batch; the undecided members of each group, in path order,
// form a group of the next round.
void TakeVerdicts(const std::vector<std::string>& paths, std::vector<FileCheck>& checks,
                  const std::vector<Group>& groups, const BatchOriginals& batch,
                  const std::vector<Comparison>& comparisons, std::vector<Group>& next)
{
    Group left{0, {}};
    for (size_t i = 0; i < comparisons.size(); ++i) {
        const Comparison& comparison = comparisons[i];
        size_t original = batch.Originals[comparison.Batch];
        if (comparison.Result == Likeness::SameBytes)
            checks[comparison.Member].Findings.push_back(
                CheckFinding{paths[comparison.Member], FindingKind::Duplicate, paths[original]});
        else if (comparison.Result == Likeness::Undecided || comparison.Result == Likeness::OriginalChanged)
            left.Members.push_back(comparison.Member);
        bool groupEnds = i + 1 == comparisons.size() || comparisons[i + 1].Batch != comparison.Batch;
        if (groupEnds) {
            left.Hash = groups[batch.Groups[comparison.Batch]].Hash;
            if (left.Members.size() > 1)
                next.push_back(left);
            left.Members.clear();
        }
    }
}

// One round: every member of every group against its group's original. Every file of a
// group is compared once with the original or leaves; a group goes on to another round
// only without its original, which changed meanwhile, or on a collision of the keyed hash.
// So the rounds, and the bytes read, are bounded by the files that change under the search.
std::vector<Group> CompareRound(const IconEntries& entries, const AuditRoot& root,
                                const std::vector<std::string>& paths, std::vector<FileCheck>& checks,
                                const std::vector<Group>& groups, unsigned threadCount, DuplicateProbe* probe)
{
    std::vector<Group> next;
    for (size_t at = 0; at < groups.size() && !AuditStopped(root);) {
        BatchOriginals batch;
        std::vector<Comparison> comparisons;
        for (; at < groups.size() && batch.Groups.size() < BatchSize; ++at)
            HoldOriginal(entries, root, checks, groups[at], at, batch, comparisons);
        CompareBatch(entries, root, checks, groups, batch, comparisons, threadCount, probe);
        TakeVerdicts(paths, checks, groups, batch, comparisons, next);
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

bool HashOpenFile(int fd, off_t size, uint64_t& hash)
{
    ContentHasher hasher;
    unsigned char block[ReadBlockSize];
    for (off_t at = 0;; at += static_cast<off_t>(sizeof block)) {
        ssize_t got = ReadUpToAt(fd, block, sizeof block, at);
        if (got < 0 || at + got > size)
            return false;
        hasher.Add(block, static_cast<size_t>(got));
        if (static_cast<size_t>(got) < sizeof block) {
            hash = hasher.Finish();
            return at + got == size;
        }
    }
}

void FindDuplicates(const IconEntries& entries, const AuditRoot& root, std::vector<FileCheck>& checks,
                    unsigned threadCount, DuplicateProbe* probe)
{
    std::vector<std::string> paths = PathsOfCompared(entries, checks);
    std::vector<Candidate> candidates = FilesOfSharedSize(checks, paths);
    HashCandidates(entries, root, checks, candidates, threadCount);
    std::vector<Group> groups = GroupsOfEqualHash(candidates, checks);
    if (probe && probe->BeforeComparing)
        probe->BeforeComparing();
    while (!groups.empty() && !AuditStopped(root)) {
        if (probe)
            ++probe->Rounds;
        groups = CompareRound(entries, root, paths, checks, groups, threadCount, probe);
    }
}
