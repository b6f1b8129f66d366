// The first stage of a fill: the walk, the sort, the texts to measure, the reading and
// stamping of every file and the rows' texts, on the preparer's thread.
#pragma once
#include "list/fill_work.h"

// Runs the stage on this thread, advancing the work to Reading once its entries are sorted
// and to Read once every row is read (or the work fails or is told to stop). The GUI
// thread is woken through work.WakeForRows as rows become ready.
void PrepareFill(FillWork& work);
