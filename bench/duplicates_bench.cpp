// Measures glimmerbox --check on near-duplicates: files of one size that share their first
// 64 KiB and differ after it. The time should double with the files, not grow with their
// square. Usage: duplicates_bench [OLD_GLIMMERBOX] to time an older build beside this one.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Rounds = 3;
constexpr size_t SharedPrefix = 64u << 10;
constexpr size_t FileSize = SharedPrefix + 4096;
const int Counts[] = {500, 1000, 2000, 4000};

double Now()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// count files in folder, equal but for their index written after the shared prefix
bool MakeNearDuplicates(const std::string& folder, int count)
{
    if (mkdir(folder.c_str(), 0755) != 0)
        return false;
    std::string bytes(FileSize, 'x');
    for (int i = 0; i < count; ++i) {
        snprintf(&bytes[SharedPrefix], 16, "%08d", i);
        std::string path = folder + "/" + std::to_string(i) + ".png";
        FILE* file = fopen(path.c_str(), "wb");
        if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            if (file)
                fclose(file);
            return false;
        }
        fclose(file);
    }
    return true;
}

// The program from exec to exit, its output to /dev/null.
double TimeProgram(const char* binary, const std::string& folder)
{
    double start = Now();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(binary, binary, "--check", folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
        fprintf(stderr, "%s --check %s: unexpected status %d\n", binary, folder.c_str(), status);
    return Now() - start;
}

struct Figures {
    std::vector<double> Least, Most;
};

Figures TimeAll(const char* binary, const std::vector<std::string>& folders)
{
    Figures figures;
    for (const std::string& folder : folders) {
        TimeProgram(binary, folder);   // once first, so that every round reads from the cache
        std::vector<double> times;
        for (int round = 0; round < Rounds; ++round)
            times.push_back(TimeProgram(binary, folder));
        figures.Least.push_back(*std::min_element(times.begin(), times.end()));
        figures.Most.push_back(*std::max_element(times.begin(), times.end()));
    }
    return figures;
}

void PrintFigures(const char* name, const Figures& figures)
{
    printf("%s\n", name);
    for (size_t i = 0; i < figures.Least.size(); ++i) {
        printf("  %5d files: %8.3f s (rounds up to %.3f s)", Counts[i], figures.Least[i], figures.Most[i]);
        if (i > 0)
            printf(", growth %.2f x", figures.Least[i] / figures.Least[i - 1]);
        printf("\n");
    }
    double growth = 1;
    size_t steps = figures.Least.size() - 1;
    for (size_t i = 1; i < figures.Least.size(); ++i)
        growth *= figures.Least[i] / figures.Least[i - 1];
    printf("  growth per doubling, on average: %.2f x (goal <= 2.2 x)\n", steps ? std::pow(growth, 1.0 / steps) : 1.0);
}

} // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/glimmer-duplicates-XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("mkdtemp");
        return 1;
    }
    std::string top = pattern;
    printf("cores: %u\nfiles of %zu bytes, equal in their first %zu\n", std::thread::hardware_concurrency(),
           FileSize, SharedPrefix);
    std::vector<std::string> folders;
    for (int count : Counts) {
        folders.push_back(top + "/" + std::to_string(count));
        if (!MakeNearDuplicates(folders.back(), count)) {
            perror("writing the files");
            return 1;
        }
    }
    PrintFigures("this build:", TimeAll(GLIMMER_BINARY, folders));
    if (argc > 1)
        PrintFigures(argv[1], TimeAll(argv[1], folders));
    std::string remove = "rm -rf '" + top + "'";
    return system(remove.c_str()) == 0 ? 0 : 1;
}
