// The work of one fill of the icon list, shared between the GUI thread and the threads that
// prepare it and look for its findings. A fill goes through three stages: prepare (walk,
// sort, measure, read and stamp every file), show (write the rows and size them) and
// settle (read again what changed, look for the findings). Its phase says how far it is;
// AdvanceFill is the one place that moves it on and WaitForFill the one that waits for it.
#pragma once
#include "audit/core/row_findings.h"
#include "list/core/entry_stamps.h"
#include "list/icon_rows.h"
#include "list/shown_pictures.h"
#include "scan/core/file_stamp.h"
#include "scan/core/walker.h"

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

enum class FillPhase {
    Walking,   // the preparing thread walks and sorts the entries
    Reading,   // the entries are sorted; the rows below RowsReady are read
    Read,      // every row is read, or the work failed or was told to stop
    Finding,   // the rows are shown; the findings are being looked for
    Found,     // the findings are there to be taken
};

// What a fill is asked for: the size folder SizeFolder (ending with '/') of BaseFolder.
struct FillRequest {
    std::string BaseFolder, SizeFolder;
    bool Links = true;
};
bool SameRequest(const FillRequest& a, const FillRequest& b);

// Each field says which thread writes it and when it passes to another. "The preparer" is
// the thread that runs PrepareFill: a worker of its own, or the GUI thread when none
// could be started.
struct FillWork {
    // set by the GUI thread before the preparer starts; read-only from then on
    FillRequest Request;
    unsigned Generation = 0;
    void (*WakeForRows)(FillWork& work) = nullptr;   // called by the preparer

    // the preparer's until Reading; read-only for every thread from then on
    IconEntries Entries;
    std::vector<const std::string*> DistinctTexts;   // the names and folders, each once
    WalkedFolders Folders;
    timespec ListedAt = {};
    // the preparer's until Reading; then the GUI thread's, which takes it for App
    IconEntries EntriesForApp;

    // sized by the preparer before Reading; a row's slot is the preparer's until RowsReady
    // passes it, then the GUI thread's
    std::vector<IconRowTexts> Rows;
    std::vector<ListedPicture> Pictures;
    std::atomic<size_t> RowsReady{0};
    // the preparer's until Read, then the GUI thread's
    ShownRowsBatch Batch;
    EntryStamps Stamps;
    bool Failed = false;
    // the links' distinct targets as shown, found so far: under LinkLock
    std::mutex LinkLock;
    std::unordered_set<std::string> LinkTexts;

    // the findings thread's until Found, then the GUI thread's
    ListFindings Findings;

    // set by the preparer as it wakes the GUI thread, cleared by the GUI thread once it has
    // caught up: one wake-up under way at a time
    std::atomic<bool> WakePending{false};
    // set by the GUI thread when the work is no longer wanted; every thread stops early
    std::atomic<bool> Stopping{false};
    // under PhaseLock; moved on by AdvanceFill alone
    std::mutex PhaseLock;
    std::condition_variable PhaseChanged;
    FillPhase Phase = FillPhase::Walking;
};

// Moves the work on to phase, and wakes whoever waits for it.
void AdvanceFill(FillWork& work, FillPhase phase);
// The rows below ready are read: wakes a wait, which may write them meanwhile.
void NoteRowsReady(FillWork& work, size_t ready);
// Until the work reaches phase. Meanwhile, whenever it is woken, meanwhile is called (when
// given) without the lock held; the wait sleeps only while it returns false.
void WaitForFill(FillWork& work, FillPhase phase, const std::function<bool()>& meanwhile = nullptr);
// The phase now; true when it is phase or further.
bool FillReached(FillWork& work, FillPhase phase);
