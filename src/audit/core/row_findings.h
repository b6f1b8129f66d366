// The theme audit's findings for the rows of the icon list, from the fill's own decoding.
#pragma once
#include "audit/core/check_findings.h"
#include "scan/core/walker.h"

#include <atomic>
#include <string>
#include <vector>

// What the fill learnt about a row's file while decoding it for the picture.
struct ListedPicture {
    bool Decoded = false;
    int Width = 0;
    int Height = 0;
};

struct ListFindings {
    std::string Folder;                // the walked folder, ends with '/'
    std::vector<CheckFindings> Rows;   // one list per row, in row order; Path is left
                                       // empty, since it is the row's own
};

// The findings of the audit for entries, the rows walked from folder, given what the fill
// learnt (pictures[i] for entries[i]). No file is decoded again when it gave a picture:
// only links, files without a picture and files of a size shared with another are looked
// at once more, on threadCount threads (0: all cores). Entries past the end of pictures
// are checked in full. Once stop is set the search ends soon, and findings means nothing.
void FindListFindings(const IconEntries& entries, const std::string& folder,
                      const std::vector<ListedPicture>& pictures, unsigned threadCount,
                      ListFindings& findings, const std::atomic<bool>* stop = nullptr);
