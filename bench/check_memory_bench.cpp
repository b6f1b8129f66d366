// Peak memory of glimmerbox --check on 200 pictures of 4096 x 4096, on all usable cores and
// on two, beside another build of the program when one is given (the figure to compare);
// then of the window's audit for its tooltips on the same pictures, cut short.
// Usage: check_memory_bench [OTHER_GLIMMERBOX]
#include "audit/core/row_findings.h"
#include "scan/core/walker.h"
#include "scan/core/work_pool.h"
#include "../tests/temp_tree.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr int Pictures = 200;
constexpr int Runs = 3;

// A tEXt chunk that makes each copy of the picture a file of its own bytes.
std::string NumberChunk(int number)
{
    char text[16];
    snprintf(text, sizeof text, "n%05d", number);
    std::string data = std::string("Comment") + '\0' + text;
    std::string chunk(4, '\0');
    PutBigEndian(chunk, 0, static_cast<uint32_t>(data.size()));
    chunk += "tEXt" + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4));
    std::string crcBytes(4, '\0');
    PutBigEndian(crcBytes, 0, static_cast<uint32_t>(crc));
    return chunk + crcBytes;
}

// cut: each picture without its end chunk, so that it decodes to its last row and fails.
void MakeTree(TempTree& tree, const std::string& folder, bool cut, size_t& diskBytes)
{
    std::string picture = MakeCheckerPng(4096, 0);
    if (cut)
        picture.resize(picture.size() - 12);
    diskBytes = 0;
    for (int i = 0; i < Pictures; ++i) {
        std::string bytes = picture.substr(0, 33) + NumberChunk(i) + picture.substr(33);
        tree.File(folder + "/large/l" + std::to_string(i) + ".png", bytes);
        diskBytes += bytes.size();
    }
}

// The peak resident size of a child that runs the rows' audit over folder, every row
// checked in full as for files the fill found no picture in, in KiB; -1 when it failed.
long RowFindingsPeakKiB(const std::string& folder)
{
    pid_t child = fork();
    if (child == 0) {
        IconEntries entries;
        ScanIconFiles(folder, WalkOptions(), entries);
        ListFindings findings;
        FindListFindings(entries, folder, std::vector<ListedPicture>(), 0, findings);
        _exit(findings.Rows.size() == entries.size() ? 0 : 1);
    }
    int status = 0;
    struct rusage usage;
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// The peak resident size of one run of binary --check folder, in KiB; -1 when it failed.
// cores > 0 narrows the run's CPU affinity to the first cores usable ones.
long PeakKiB(const std::string& binary, const std::string& folder, unsigned cores)
{
    pid_t child = fork();
    if (child == 0) {
        if (cores > 0) {
            cpu_set_t usable, narrowed;
            CPU_ZERO(&narrowed);
            sched_getaffinity(0, sizeof usable, &usable);
            for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < static_cast<int>(cores); ++cpu)
                if (CPU_ISSET(cpu, &usable)) {
                    CPU_SET(cpu, &narrowed);
                    ++taken;
                }
            sched_setaffinity(0, sizeof narrowed, &narrowed);
        }
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(binary.c_str(), binary.c_str(), "--check", folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return usage.ru_maxrss;
}

void Measure(const char* name, const std::string& binary, const std::string& folder, unsigned cores)
{
    std::vector<long> peaks;
    for (int run = 0; run < Runs; ++run)
        peaks.push_back(PeakKiB(binary, folder, cores));
    std::sort(peaks.begin(), peaks.end());
    if (peaks.front() < 0) {
        printf("  %-10s %s: failed\n", name, cores ? "2 cores" : "all cores");
        return;
    }
    printf("  %-10s on %-9s peak %4.0f .. %4.0f MiB (%d runs)\n", name, cores ? "2 cores" : "all cores",
           peaks.front() / 1024.0, peaks.back() / 1024.0, Runs);
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    printf("cores: %u usable, %u on the machine\n", UsableCores(), std::thread::hardware_concurrency());
    TempTree tree;
    size_t diskBytes = 0;
    MakeTree(tree, "32x32", false, diskBytes);
    std::string folder = tree / "32x32";
    printf("glimmerbox --check on %d pictures of 4096 x 4096 (%.1f MB on disk, %.0f MiB decoded each)\n",
           Pictures, diskBytes / 1e6, 4096.0 * 4096 * 3 / (1 << 20));
    for (unsigned cores : {0u, 2u}) {
        Measure("this", GLIMMER_BINARY, folder, cores);
        if (argc == 2)
            Measure("other", argv[1], folder, cores);
    }
    MakeTree(tree, "cut", true, diskBytes);
    std::vector<long> peaks;
    for (int run = 0; run < Runs; ++run)
        peaks.push_back(RowFindingsPeakKiB(tree / "cut/"));
    std::sort(peaks.begin(), peaks.end());
    printf("the rows' audit for the tooltips on the same pictures cut short, all cores: peak %.0f .. %.0f MiB\n",
           peaks.front() / 1024.0, peaks.back() / 1024.0);
    return 0;
}
