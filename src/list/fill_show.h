// The second stage of a fill, on the GUI thread: its rows written into a store of their own
// as they are read, the view given that store at the tick and its rows sized while the last
// are read, and the list's state taken over once all are there.
#pragma once
#include "list/fill_slices.h"
#include "list/fill_work.h"
#include "list/text_measure_run.h"

#include <gtk/gtk.h>
#include <memory>

struct RowsReadAgain;

// The GUI thread's part of one fill: all of it is the GUI thread's.
struct FillRun {
    std::shared_ptr<FillWork> Work;   // first: the texts Measured reads live there
    std::unique_ptr<IconTextMeasureRun> Measured;   // made once the entries are sorted
    GtkListStore* Store = nullptr;    // the rows written so far, shown by no view before the tick
    size_t RowsWritten = 0;
    // at the tick, while the last rows are read: the view shows Store, and OldStore holds
    // what it showed before until the rows are all there
    GtkListStore* OldStore = nullptr;
    bool EntriesGiven = false;    // App.IconEntries are the work's already
    bool LinksMeasuring = false;  // the links' targets found so far are being measured
    bool SizesKept = false;       // ... and they are the view's, with the names and folders
    bool RowsToSize = false;      // rows were written, or left unsized, since the view last sized rows
    bool OldRowsGoing = false;    // OldStore's rows are going, and then their pages: nothing takes it back
    // from the tick on, once every row is read: the rows whose files changed, read again on
    // a worker of their own
    std::shared_ptr<RowsReadAgain> ReadAgain;

    explicit FillRun(std::shared_ptr<FillWork> work);
    ~FillRun();
    FillRun(const FillRun&) = delete;
    FillRun& operator=(const FillRun&) = delete;
};

// Once the entries are sorted and the window has its view: their names and folders are
// measured on worker threads. Nothing before, nothing again.
void StartMeasuring(FillRun& run);
// App.IconEntries become the work's entries, once the walk is done (nothing before).
void GiveEntriesToApp(FillRun& run);
// Writes the rows read so far into the run's store, for at most until (g_get_monotonic_time)
// and at most RowsPerSlice rows; true while more are read than written.
bool WriteReadyRows(FillRun& run, gint64 until);
// At the tick: the view shows the run's store, and sizes its rows while the last are read
// (ShowRowsAsRead, one slice at a time, until every row is read).
void ShowStoreEarly(FillRun& run);
SliceOutcome ShowRowsAsRead(FillRun& run);
// A run that turns out not to answer: the view shows what it showed before.
void TakeBackStore(FillRun& run);
// The links' targets found so far are measured, with the empty target of the other rows.
void MeasureLinkTargets(FillRun& run);
// Every row is read: the last are written one slice at a time, then the links' targets
// are measured and the sizes kept for the view, as the measuring threads are done; Done
// once all is.
SliceOutcome WriteLastRows(FillRun& run);
// Every row is written and read again where it changed: the rows shown before go with
// their pictures, one slice at a time; Worked until they are gone.
SliceOutcome ReleaseOldRows(FillRun& run);
// Every row is written: the view keeps the measured sizes, the old rows go with their
// pictures (what ReleaseOldRows left), and App's entries are the work's.
void FinishShowing(FillRun& run);
