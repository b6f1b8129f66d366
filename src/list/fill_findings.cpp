// The findings for the tooltips of the rows shown: looked for beside the list, on a thread
// nobody waits for, and taken by App.IconFindings once they are found.
#include "list/fill_findings.h"

#include "app/core/app_state.h"
#include "app/widgets/gui_thread.h"
#include "scan/core/worker_threads.h"

#include <gtk/gtk.h>
#include <new>

namespace {

// The work of the rows shown, while its findings are looked for: the GUI thread's handle;
// the findings thread holds the work too, so that dropping this never waits.
std::shared_ptr<FillWork> UnderWay;

gboolean OnFindingsFound(gpointer generation)
{
    if (UnderWay && UnderWay->Generation == GPOINTER_TO_UINT(generation))
        TakeFoundFindings();
    return FALSE;
}

// On the findings thread: all it reads is the work's, read-only from Read on.
void FindOnWorker(const std::shared_ptr<FillWork>& work)
{
    const FillRequest& request = work->Request;
    try {
        FindListFindings(work->Entries, request.BaseFolder + request.SizeFolder, work->Pictures, 0,
                         work->Findings, &work->Stopping);
    } catch (const std::bad_alloc&) {
        // rows without findings: their tooltips stay empty
        work->Findings = ListFindings();
    }
    AdvanceFill(*work, FillPhase::Found);
    if (!work->Stopping.load())
        g_idle_add_full(G_PRIORITY_LOW, OnFindingsFound, GUINT_TO_POINTER(work->Generation), nullptr);
}

} // namespace

void LookForFindings(std::shared_ptr<FillWork> work)
{
    AssertGuiThread();
    EndFindingsUnderWay();
    App.IconFindings = ListFindings();
    AdvanceFill(*work, FillPhase::Finding);
    UnderWay = work;
    // the findings thread and every thread it starts give way to the GUI thread
    if (!StartLoneWorker([work] { FindOnWorker(work); }, ThreadPriority::Background))
        FindOnWorker(work);
}

void TakeFoundFindings()
{
    AssertGuiThread();
    if (!UnderWay || !FillReached(*UnderWay, FillPhase::Found))
        return;
    App.IconFindings = std::move(UnderWay->Findings);
    UnderWay.reset();
}

void EndFindingsUnderWay()
{
    AssertGuiThread();
    if (!UnderWay)
        return;
    UnderWay->Stopping.store(true);
    UnderWay.reset();
}

bool FindingsPending()
{
    AssertGuiThread();
    return UnderWay != nullptr;
}
