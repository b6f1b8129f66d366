// What the window tests share: a display, the program's own loop, real X input.
#pragma once
#include <functional>
#include <gtk/gtk.h>
#include <string>

// Opens the main window on baseFolder as the program's start-up does, and waits until it is
// mapped without dispatching anything; CloseApp undoes it.
void OpenAppOn(const std::string& baseFolder);
void CloseApp();
// Runs the program's own wait-and-dispatch loop until done() holds or timeoutMs passes.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// GTK's own event handling for ms milliseconds, without the dispatcher: the handlers
// queue their events, and they stay queued for the test to look at or dispatch.
void ProcessGtk(int ms);
// Dispatches whatever arrives during ms milliseconds.
void PumpFor(int ms);
// Until the start-up fill (and a rescan it asks for) has written the icon count.
bool WaitForIconCount();
std::string StatusText();
int IconRowCount();
// The shown text of a row's column (IconStoreColumn).
std::string RowText(int row, int column);

// Real X input, sent through the X server (gdk_test_simulate_*: the pointer is warped there
// and the event delivered to the window under it); x and y are relative to the widget.
// Input is only handed to GTK, not dispatched.
void ClickWidget(GtkWidget* widget, int x, int y, int button = 1);
void PressWidget(GtkWidget* widget, int x, int y, int button);
void ReleaseWidget(GtkWidget* widget, int x, int y, int button);
void TypeText(GtkWidget* focusTarget, const std::string& text);
void PressKey(GtkWidget* focusTarget, guint keyval);
// Click on an entry's icon (primary: left end, secondary: right end).
void ClickEntryIcon(GtkWidget* entry, GtkEntryIconPosition icon, int button = 1);
// The main window's frame position as X reports it.
void WindowPosition(GtkWidget* window, int& x, int& y);
// The X window of a realised top-level widget.
unsigned long WindowXid(GtkWidget* window);
// A field of /proc/self/status such as "VmRSS:", in KiB; -1 when it is not there.
long StatusKilobytes(const char* field);
// Runs a shell command, returns its standard output.
std::string RunCommand(const std::string& command);
