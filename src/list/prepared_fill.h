// The work of a fill, begun as soon as its request is known, while the waiting text shows:
// the walk, the sort, the reading of every file, the rows' texts and their
// measuring, on worker threads; the rows are written into a store of their own that no view
// shows yet. When the timer's tick is dispatched, the fill takes what still answers its
// request, once every file read before the tick is known to be as it is now.
#pragma once
#include <string>

enum class FillKind { Startup, Rescan };

// The start-up fill of App.SizeFolder of App.BaseFolder, with or without links: begun
// before the window is built. A worker walks the folder into App.IconEntries, sorts and
// reads them: nothing else may change them until the tick has taken the fill or
// DiscardPreparedFill has ended it, nor read them before WaitForStartupWalk. False when no
// worker could be started: nothing was walked.
bool PrepareStartupFill(bool links);
// Once the window is built: waits until the start-up walk is done and App.IconEntries are
// sorted, and has their texts measured for the list's view.
void WaitForStartupWalk();
// A rescan of sizeFolder (without its trailing '/') of App.BaseFolder, with the links as
// LinkToggle is now; what an earlier rescan request prepared goes.
void PrepareRescan(const std::string& sizeFolder);
// What was prepared for the fill of kind goes; for the start-up fill, its findings under
// way too.
void DiscardPreparedFill(FillKind kind);
// The start-up fill's rows are shown at the tick before their findings are found; until
// then App.IconFindings has none. This waits for them and puts them in App.IconFindings.
// App.IconEntries must not change while they are under way: whatever changes them ends
// the findings first (EndFindingsUnderWay).
void TakeFindingsUnderWay();
void EndFindingsUnderWay();
bool FindingsPending();
// At the tick, the fill of kind of App.SizeFolder: when what was prepared answers the
// request as the window stands now, the list shows its rows (the old rows go), App's
// entries and findings are those of the new rows, and true is returned. Otherwise nothing
// changes, what was prepared goes, and the caller fills the list itself.
bool ShowPreparedFill(FillKind kind);
