// Drives the program's real window in an X server, without GoogleTest: opens it on a folder,
// runs its own loop, sends real X input and reads what X knows of its windows. The window
// tests (through gui_fixture.h) and the screenshot tool share it.
#pragma once
#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <vector>

// Opens the main window on baseFolder as the program's start-up does, and waits until it is
// mapped without dispatching anything; CloseApp undoes it.
void OpenAppOn(const std::string& baseFolder);
void CloseApp();
// Runs the program's own wait-and-dispatch loop until done() holds or timeoutMs passes.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// GTK's own event handling for ms milliseconds, without the dispatcher: the handlers
// queue their events, and they stay queued for the caller to look at or dispatch.
void ProcessGtk(int ms);
// Dispatches whatever arrives during ms milliseconds.
void PumpFor(int ms);
// Until the start-up fill (and a rescan it asks for) has written the icon count.
bool WaitForIconCount(int timeoutMs = 10000);
std::string StatusText();
int IconRowCount();
// The shown text of a row's column (IconStoreColumn).
std::string RowText(int row, int column);
// The file system's bytes of a row's raw column (IconRawNameColumn, ...).
std::string RowRawText(int row, int rawColumn);
// The row whose stored folder ends with folderEnd and whose stored name is name, or -1.
int IconRowOf(const std::string& folderEnd, const std::string& name);
// The items of the size drop-down, as shown.
std::vector<std::string> ComboItems();

// Real X input, sent through the X server (gdk_test_simulate_*: the pointer is warped there
// and the event delivered to the window under it); x and y are relative to the widget.
// Input is only handed to GTK, not dispatched.
void ClickWidget(GtkWidget* widget, int x, int y, int button = 1);
void PressWidget(GtkWidget* widget, int x, int y, int button);
void ReleaseWidget(GtkWidget* widget, int x, int y, int button);
// A left press and release in the middle of a widget, without running GTK in between: this
// may run inside a dialog's own loop.
void ClickWidgetMiddle(GtkWidget* widget);
// Gives widget's window the keyboard focus, and widget the window's.
void FocusWidget(GtkWidget* widget);
// Keys pressed through the X server's test extension by xdotool, as a user's keyboard
// would: to the window with the focus. keys as xdotool names them ("ctrl+c", "Menu").
void SendXdotoolKeys(const std::string& keys);
// Gives focusTarget's window the focus first, then types or presses.
void TypeText(GtkWidget* focusTarget, const std::string& text);
void PressKey(GtkWidget* focusTarget, guint keyval);
// A key pressed and released on a window that has the focus already, such as a dialog
// waiting in its own loop.
void SendKey(GtkWidget* window, guint keyval);
// The background area of a row of the icon list, in its bin window's coordinates.
GdkRectangle IconRowArea(int row);
// A point at binX on a row's middle, or 60 pixels below the last row for row -1, in the
// icon list's own coordinates; and a click there.
void IconRowPoint(int row, int binX, int& x, int& y);
void ClickIconRow(int row, int binX, int button = 1);
// Click on an entry's icon (primary: left end, secondary: right end).
void ClickEntryIcon(GtkWidget* entry, GtkEntryIconPosition icon, int button = 1);

// The main window's frame position as X reports it.
void WindowPosition(GtkWidget* window, int& x, int& y);
// The X window of a realised top-level widget.
unsigned long WindowXid(GtkWidget* window);
// A property of a realised top-level widget's X window, as xprop prints it.
std::string XProperty(GtkWidget* window, const char* property);
// Runs a shell command, returns its standard output.
std::string RunCommand(const std::string& command);
// Runs one test of this test program again in a child process, with variable set to value
// in its environment; true when the child exits with status 0. why gets how it ended and
// what it printed.
bool RunTestInChild(const char* fullTestName, const char* variable, const std::string& value, std::string& why);

// After a fill the list view lays its rows out when GTK is idle, and the window may still
// be taking its size: true once the rows stand still.
bool WaitForSteadyRows();
bool MenuShown();
// Chooses an item of a menu that is open, as a user can: the pointer rests on it, then Return.
bool ChooseMenuItemOf(GtkWidget* menu, GtkWidget* item);
// OpenAppOn, then until the start-up fill is done and its rows stand still.
bool OpenAppFilled(const std::string& baseFolder);
// The CLIPBOARD selection as xclip reads it, GTK kept running meanwhile.
std::string ReadClipboard();
