// What the window tests share: a display, or a failure when there is none; the program's
// own loop, real X input and the dialogs' helpers (gui_driver.h, dialog_driver.h).
#pragma once
#include "dialog_driver.h"
#include "gui_driver.h"
#include "proc_status.h"
