// What the sizes window shows of one icon in each size folder: the file, its picture, its
// findings.
#include "list/core/size_columns.h"

#include "audit/core/row_findings.h"
#include "scan/core/work_pool.h"

#include <algorithm>

namespace {

// The audit of one file as the list's audit of its size folder sees it.
CheckFindings FindingsOf(const SizeFindingsSource& source)
{
    ListFindings findings;
    FindListFindings(IconEntries{source.Entry}, source.SizeFolder, {source.Picture}, 1, findings);
    return findings.Rows.empty() ? CheckFindings() : std::move(findings.Rows.front());
}

} // namespace

void ReadSizeColumns(const SizeIndex& index, const std::string& subfolder, const std::string& name,
                     size_t budgetBytes, unsigned threadCount, std::vector<SizeColumn>& columns)
{
    // Frees the pixels of an earlier reading before its columns are replaced.
    ReleaseSizeColumns(columns);
    columns.resize(index.Sizes.size());
    IconEntries found;
    std::vector<size_t> foundColumns;
    for (size_t i = 0; i < index.Sizes.size(); ++i) {
        columns[i].SizeName = index.Sizes[i].Name;
        columns[i].SizeFolder = index.Sizes[i].Folder;
        columns[i].Choice = ChooseSizeFile(index.Sizes[i], subfolder, name);
        // found and foundColumns grow together: with files only in sizes 0 and 2, results[1]
        // belongs to column 2.
        if (columns[i].Choice.Place != SizePlace::Missing) {
            found.push_back(columns[i].Choice.Entry);
            foundColumns.push_back(i);
        }
    }
    if (found.empty())
        return;
    PixelKeeping keeping;
    // Only the files found share the budget, so 12 MB over 3 files gives 4 MB each; the return
    // above keeps the divisor from being zero.
    keeping.Limit = budgetBytes / found.size();
    std::vector<DecodedEntry> results;
    DecodeAllEntries(found, true, threadCount, results, keeping);
    // The column takes over the pixel pointer, so results goes without releasing its images.
    for (size_t j = 0; j < results.size(); ++j)
        columns[foundColumns[j]].Result = results[j];
}

void ReleaseSizeColumns(std::vector<SizeColumn>& columns)
{
    for (SizeColumn& column : columns)
        ReleaseDecodedImage(column.Result.Image);
    columns.clear();
}

std::vector<SizeFindingsSource> SizeFindingsSources(const std::vector<SizeColumn>& columns)
{
    std::vector<SizeFindingsSource> sources(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        sources[i].Entry = columns[i].Choice.Entry;
        sources[i].SizeFolder = columns[i].SizeFolder;
        sources[i].Picture = ListedPictureOf(columns[i].Result);
        // A missing size keeps its slot with Found false, so index i means the same column in
        // columns, sources and findings.
        sources[i].Found = columns[i].Choice.Place != SizePlace::Missing;
    }
    return sources;
}

void FindSizeColumnFindings(const std::vector<SizeFindingsSource>& sources, unsigned threadCount,
                            std::vector<CheckFindings>& findings)
{
    // Every slot exists before the workers start and each call writes only its own, so no lock is
    // needed; missing files keep empty findings.
    findings.assign(sources.size(), CheckFindings());
    RunOnWorkers(sources.size(), threadCount, [&](size_t i) {
        if (sources[i].Found)
            findings[i] = FindingsOf(sources[i]);
    });
}

SizeFindingsRun::SizeFindingsRun(std::vector<SizeFindingsSource> sources, std::function<void()> done)
    : Sources(std::move(sources)), Wake(std::move(done))
{
    Found.assign(Sources.size(), CheckFindings());
    Worker.Start(1, [this] {
        RunOnWorkers(Sources.size(), 0, [this](size_t i) {
            // Checked before each file, so a run told to stop finishes the audits under way and
            // skips the rest.
            if (Sources[i].Found && !Stopping.load(std::memory_order_relaxed))
                Found[i] = FindingsOf(Sources[i]);
        });
        // The release pairs with the acquire in Done: whoever sees true there also sees everything
        // written to Found.
        Finished.store(true, std::memory_order_release);
        if (!Stopping.load())
            Wake();
    });
    // No thread could be started, so the audit runs here and done is called before the constructor
    // returns.
    if (Worker.Count() == 0) {
        FindSizeColumnFindings(Sources, 0, Found);
        Finished.store(true, std::memory_order_release);
        Wake();
    }
}

SizeFindingsRun::~SizeFindingsRun()
{
    // Set before joining, or the join would wait for the audit of every remaining file.
    Stopping.store(true);
    Worker.Join();
}
