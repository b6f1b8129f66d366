// What the window tests share: a display, or a failure when there is none; the program's
// own loop, real X input and the dialogs' helpers (gui_driver.h, dialog_driver.h).
#pragma once
#include "dialog_driver.h"
#include "gui_driver.h"

// A field of /proc/self/status such as "VmRSS:", in KiB; -1 when it is not there.
long StatusKilobytes(const char* field);
