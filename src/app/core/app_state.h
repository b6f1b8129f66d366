// The program's global state record, cleared at start.
#pragma once
#include "audit/core/row_findings.h"
#include "scan/core/size_index.h"
#include "scan/core/walker.h"

#include <string>
#include <vector>

struct AppState {
    char* Utf8Buffer = nullptr;   // the block last made by ToUtf8Buffer, null once released
    int CurrentEvent = 0;         // kind of the event last taken by WaitForEvent
    std::string SizeFolder;       // relative to BaseFolder, ends with '/'
    std::string BaseFolder;       // absolute, ends with '/'
    int QuitRequested = 0;
    ::IconEntries IconEntries;
    std::vector<std::string> SizeFolders;
    ListFindings IconFindings;    // the theme audit's findings for the rows of IconList
    SizeIndex SizeNames;          // the icon files of each size folder by name, built when
                                  // the sizes window first needs it; dropped by a rescan
                                  // and a new base folder
};

extern AppState App;

void ClearAppState();
