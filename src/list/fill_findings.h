// The findings for the tooltips of the rows shown: looked for beside the list, on a thread
// nobody waits for, and taken by App.IconFindings once they are found. Until then a row has
// no tooltip.
#pragma once
#include "list/fill_work.h"

#include <memory>

// The work's rows are shown: its findings are looked for from now on, and those of the
// rows shown before are no longer wanted.
void LookForFindings(std::shared_ptr<FillWork> work);
// When the findings of the rows shown are found, App.IconFindings takes them. Never waits.
void TakeFoundFindings();
// The findings of the rows shown are no longer wanted: the thread that looks for them is
// told to stop, reads no more files and ends on its own, with nobody waiting for it.
void EndFindingsUnderWay();
// True while the findings of the rows shown are looked for.
bool FindingsPending();
