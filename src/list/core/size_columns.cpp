// What the sizes window shows of one icon in each size folder: the file, its picture, its
// findings.
#include "list/core/size_columns.h"

#include "audit/core/row_findings.h"
#include "scan/core/work_pool.h"

#include <algorithm>

namespace {

// The audit of one file as the list's audit of its size folder sees it; only the search
// for duplicates, which needs every file of the folder, finds nothing here.
void FindColumnFindings(SizeColumn& column)
{
    ListFindings findings;
    std::vector<ListedPicture> pictures{ListedPictureOf(column.Result)};
    FindListFindings(IconEntries{column.Choice.Entry}, column.SizeFolder, pictures, 1, findings);
    if (!findings.Rows.empty())
        column.Findings = std::move(findings.Rows.front());
}

} // namespace

void ReadSizeColumns(const SizeIndex& index, const std::string& subfolder, const std::string& name,
                     size_t budgetBytes, unsigned threadCount, std::vector<SizeColumn>& columns)
{
    ReleaseSizeColumns(columns);
    columns.resize(index.Sizes.size());
    IconEntries found;
    std::vector<size_t> foundColumns;
    for (size_t i = 0; i < index.Sizes.size(); ++i) {
        columns[i].SizeName = index.Sizes[i].Name;
        columns[i].SizeFolder = index.Sizes[i].Folder;
        columns[i].Choice = ChooseSizeFile(index.Sizes[i], subfolder, name);
        if (columns[i].Choice.Place != SizePlace::Missing) {
            found.push_back(columns[i].Choice.Entry);
            foundColumns.push_back(i);
        }
    }
    if (found.empty())
        return;
    PixelKeeping keeping;
    keeping.Limit = budgetBytes / found.size();
    std::vector<DecodedEntry> results;
    DecodeAllEntries(found, true, threadCount, results, keeping);
    for (size_t j = 0; j < results.size(); ++j)
        columns[foundColumns[j]].Result = results[j];
    RunOnWorkers(foundColumns.size(), threadCount, [&](size_t j) { FindColumnFindings(columns[foundColumns[j]]); });
}

void ReleaseSizeColumns(std::vector<SizeColumn>& columns)
{
    for (SizeColumn& column : columns)
        ReleaseDecodedImage(column.Result.Image);
    columns.clear();
}
