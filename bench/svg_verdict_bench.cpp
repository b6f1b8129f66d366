// The SVG reader's verdict against librsvg's own load of the same file, on every SVG file
// below the folders (by default the installed themes): whether it loads, and the size it is
// drawn for. The reader loads from memory after its light pass, librsvg here from the file
// as GTK's pixbuf loader does; each difference is printed, with the time of both.
// Usage: svg_verdict_bench [FOLDER...]
#include "svg/core/draw_worker.h"
#include "scan/core/paths.h"
#include "scan/core/walker.h"
#include "scan/core/work_pool.h"
#include "svg/core/svg_diagnose.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <librsvg/rsvg.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

double Now()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

struct Verdict {
    bool Loads = false;
    bool Sized = false;
    double Width = 0;
    double Height = 0;
    std::string Reason;
};

Verdict ReaderVerdict(const std::string& path)
{
    Verdict verdict;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0)
            close(fd);
        verdict.Reason = "not a regular file";
        return verdict;
    }
    SvgDiagnosis diagnosis;
    DiagnoseSvgFd(fd, status.st_size, 0, diagnosis);
    close(fd);
    verdict.Loads = diagnosis.Verdict == SvgVerdict::Drawing;
    verdict.Sized = diagnosis.Sized;
    verdict.Width = diagnosis.Width;
    verdict.Height = diagnosis.Height;
    verdict.Reason = diagnosis.Reason;
    return verdict;
}

Verdict LibrsvgVerdict(const std::string& path)
{
    Verdict verdict;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        verdict.Reason = error ? error->message : "no reason";
        if (error)
            g_error_free(error);
        return verdict;
    }
    verdict.Loads = true;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &verdict.Width, &verdict.Height)) {
        verdict.Sized = true;
    } else {
        gboolean hasWidth, hasHeight, hasViewBox;
        RsvgLength width, height;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
        verdict.Sized = hasViewBox;
        verdict.Width = hasViewBox ? viewBox.width : 0;
        verdict.Height = hasViewBox ? viewBox.height : 0;
    }
    g_object_unref(handle);
    return verdict;
}

bool Same(const Verdict& a, const Verdict& b)
{
    return a.Loads == b.Loads && a.Sized == b.Sized && a.Width == b.Width && a.Height == b.Height;
}

} // namespace

int main(int argc, char** argv)
{
    // an audit in this process starts this program as its drawing workers
    if (IsDrawWorkerCall(argc, argv))
        return RunDrawWorker(argc, argv);
    std::vector<std::string> folders(argv + 1, argv + argc);
    if (folders.empty())
        for (const char* theme : {"Papirus", "Papirus-Dark", "Papirus-Light", "ePapirus", "ePapirus-Dark", "breeze",
                                  "breeze-dark", "Adwaita", "Moka", "hicolor", "gnome", "Tango"})
            folders.push_back(std::string("/usr/share/icons/") + theme);
    printf("cores: %u usable\n", UsableCores());
    size_t allFiles = 0, allDifferences = 0;
    for (const std::string& folder : folders) {
        IconEntries entries;
        WalkOptions options;
        options.ExtensionList = "svg;svgz";
        ScanIconFiles(EnsureTrailingSlash(folder), options, entries);
        std::vector<Verdict> reader(entries.size()), librsvg(entries.size());
        double start = Now();
        RunOnWorkers(entries.size(), 0, [&](size_t i) {
            reader[i] = ReaderVerdict(entries[i].FolderPath + entries[i].FileName);
        });
        double readerTime = Now() - start;
        start = Now();
        RunOnWorkers(entries.size(), 0, [&](size_t i) {
            librsvg[i] = LibrsvgVerdict(entries[i].FolderPath + entries[i].FileName);
        });
        double librsvgTime = Now() - start;
        size_t differences = 0, loading = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            loading += librsvg[i].Loads;
            if (Same(reader[i], librsvg[i]))
                continue;
            if (++differences <= 20)
                printf("  differs: %s%s: reader %s %gx%g (%s), librsvg %s %gx%g (%s)\n",
                       entries[i].FolderPath.c_str(), entries[i].FileName.c_str(),
                       reader[i].Loads ? "loads" : "refuses", reader[i].Width, reader[i].Height,
                       reader[i].Reason.c_str(), librsvg[i].Loads ? "loads" : "refuses", librsvg[i].Width,
                       librsvg[i].Height, librsvg[i].Reason.c_str());
        }
        printf("%s: %zu SVG files, %zu load, %zu verdicts differ; reader %.0f ms, librsvg from the file %.0f ms "
               "(%.2f x)\n",
               folder.c_str(), entries.size(), loading, differences, readerTime * 1e3, librsvgTime * 1e3,
               librsvgTime > 0 ? readerTime / librsvgTime : 0.0);
        allFiles += entries.size();
        allDifferences += differences;
    }
    printf("all: %zu SVG files, %zu verdicts differ\n", allFiles, allDifferences);
    return allDifferences == 0 ? 0 : 1;
}
