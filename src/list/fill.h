// Filling the icon list, at the start-up and at every rescan, as one pipeline: prepared on a
// worker from the moment its request is known while the waiting text shows (or on the GUI
// thread when no worker can be started), shown at the timer's tick, settled after.
#pragma once

#include <string>

enum class FillKind { Startup, Rescan };

// The start-up fill of App.SizeFolder of App.BaseFolder, with or without links: begun
// before the window is built.
void PrepareStartupFill(bool links);
// Once the window is built: waits until the start-up walk is sorted, App.IconEntries are
// its entries, and their texts are measured for the list's view.
void WaitForStartupWalk();
// A rescan of sizeFolder (without its trailing '/') of App.BaseFolder, with the links as
// LinkToggle is now; what an earlier rescan request prepared goes. An empty sizeFolder
// asks for nothing.
void PrepareRescan(const std::string& sizeFolder);
// What was prepared for the fill of kind goes, its threads told to stop; nothing waits.
void DiscardPreparedFill(FillKind kind);

// The start-up's tick: the list shows the rows of App.SizeFolder; the drop-down is the
// caller's.
void ShowStartupFill();
// The rescan's tick: the list shows the rows of sizeFolder (the file system's own bytes,
// without a slash) as it is now.
void RescanIconList(const std::string& sizeFolder);
// True while a tick shows its rows: the view shows rows whose findings and pictures are
// not the list's yet.
bool IconListFilling();
// Removes every row and releases the pictures.
void ClearIconList();
