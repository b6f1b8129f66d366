// What the sizes window shows of one icon in each size folder: the file, its picture, its
// findings.
#pragma once
#include "audit/core/check_findings.h"
#include "list/core/decode_pool.h"
#include "scan/core/size_index.h"
#include "scan/core/worker_threads.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

struct SizeColumn {
    std::string SizeName;     // the size folder's name
    std::string SizeFolder;   // base folder + SizeName + '/'
    SizeChoice Choice;
    DecodedEntry Result;      // the picture, when found; its pixels may be left out
};

// The columns for the icon name found at subfolder below its own size folder, one per size
// folder of index. The files are read on threadCount threads (0: the usable cores); the
// pixels of all pictures together stay within budgetBytes, shared out evenly, so a picture
// larger than its share is decoded to its end but not kept. The caller releases the
// columns with ReleaseSizeColumns.
void ReadSizeColumns(const SizeIndex& index, const std::string& subfolder, const std::string& name,
                     size_t budgetBytes, unsigned threadCount, std::vector<SizeColumn>& columns);
void ReleaseSizeColumns(std::vector<SizeColumn>& columns);

// What the audit of a column's file needs: the file, its size folder, what its reading saw.
struct SizeFindingsSource {
    IconEntry Entry;
    std::string SizeFolder;
    ListedPicture Picture;
    bool Found = false;
};
std::vector<SizeFindingsSource> SizeFindingsSources(const std::vector<SizeColumn>& columns);
// The audit's findings for each column's file (Path left empty; none for a missing one), as
// the list's audit of that size folder finds them; only the search for duplicates, which
// needs every file of the folder, finds nothing here. On threadCount threads.
void FindSizeColumnFindings(const std::vector<SizeFindingsSource>& sources, unsigned threadCount,
                            std::vector<CheckFindings>& findings);

// The findings of the columns, found on a thread of their own while the window shows the
// pictures. done is called on that thread once Findings may be taken; it must not block.
// Going, the run stops between files and joins its thread.
class SizeFindingsRun {
public:
    SizeFindingsRun(std::vector<SizeFindingsSource> sources, std::function<void()> done);
    ~SizeFindingsRun();
    SizeFindingsRun(const SizeFindingsRun&) = delete;
    SizeFindingsRun& operator=(const SizeFindingsRun&) = delete;
    bool Done() const { return Finished.load(std::memory_order_acquire); }
    // Only once Done().
    std::vector<CheckFindings>& Findings() { return Found; }

private:
    const std::vector<SizeFindingsSource> Sources;
    const std::function<void()> Wake;
    std::vector<CheckFindings> Found;
    std::atomic<bool> Stopping{false};
    std::atomic<bool> Finished{false};
    WorkerThreads Worker;   // last: its thread uses everything above
};
