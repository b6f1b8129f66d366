// What the sizes window shows of one icon in each size folder: the file, its picture, its
// findings.
#pragma once
#include "audit/core/check_findings.h"
#include "list/core/decode_pool.h"
#include "scan/core/size_index.h"

#include <string>
#include <vector>

struct SizeColumn {
    std::string SizeName;     // the size folder's name
    std::string SizeFolder;   // base folder + SizeName + '/'
    SizeChoice Choice;
    DecodedEntry Result;      // the picture, when found; its pixels may be left out
    CheckFindings Findings;   // the audit's findings for the file, Path left empty
};

// The columns for the icon name found at subfolder below its own size folder, one per size
// folder of index. The files are read on threadCount threads (0: the usable cores); the
// pixels of all pictures together stay within budgetBytes, shared out evenly, so a picture
// larger than its share is decoded to its end but not kept. The caller releases the
// columns with ReleaseSizeColumns.
void ReadSizeColumns(const SizeIndex& index, const std::string& subfolder, const std::string& name,
                     size_t budgetBytes, unsigned threadCount, std::vector<SizeColumn>& columns);
void ReleaseSizeColumns(std::vector<SizeColumn>& columns);
