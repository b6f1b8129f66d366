// The third stage of a fill, at its tick once every row is read: the files that may have
// changed since they were read are read again, and the findings for the tooltips are
// looked for beside the list (fill_findings.h).
#pragma once
#include "list/fill_show.h"

// True when the work prepared answers request and read all it walked, and, for a fill whose
// folder is listed as it is at the tick, no folder it listed has changed since.
bool StillAnswers(FillRun& run, const FillRequest& request, bool listedAtTick);
// Rows read before the tick whose files may have changed since are looked for and read
// again on a worker, so that every row is of its file as it is at the tick or later.
void StartReadingAgain(FillRun& run);
// One slice of the rest of the tick: the last rows are written, and the rows read again
// written again; Done once all are and the texts measured ahead are measured.
SliceOutcome SettleRows(FillRun& run);
