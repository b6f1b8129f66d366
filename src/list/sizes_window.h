// The window of one icon across the size folders: a column for each size folder of the
// drop-down, with the file of the icon's name there, its picture, its size and its findings.
#pragma once
#include <cstddef>
#include <gtk/gtk.h>
#include <vector>

struct SizesColumnWidgets {
    GtkWidget* Title = nullptr;          // the size folder's name
    GtkWidget* PictureBox = nullptr;     // the event box around the picture; null without one
    GtkWidget* SizeText = nullptr;       // the picture's size, or that the icon is missing
    GtkWidget* PlaceText = nullptr;      // where below the size folder the file was found
    GtkWidget* FindingsText = nullptr;   // the audit's findings in words
};

struct SizesWidgets {
    GtkWidget* Window = nullptr;   // null while the window is closed
    GtkWidget* Header = nullptr;
    GtkWidget* Scroll = nullptr;
    GtkWidget* Menu = nullptr;
    GtkWidget* PathItem = nullptr;
    std::vector<SizesColumnWidgets> Columns;
};

extern SizesWidgets SizesUi;

// Opens the window on the icon of the list's row, or shows that icon in the open one.
void ShowSizesWindow(int row);
void CloseSizesWindow();
// The size folders' files may have changed (a rescan, another base folder): the index of
// their names goes, and an open window shows its icon again from a new one.
void RenewSizesWindow();
// The popup for a picture's column, counted from 0; nothing for a column without a file.
void ShowSizesPopup(int column);
// The file of the column the popup was opened for on the clipboard; false when there is none.
bool CopySizesPath();
// True while the audit's findings of the columns are still being looked for.
bool SizesFindingsPending();
// True while the index of the size folders' names is built; the window shows its columns
// once it is.
bool SizesIndexPending();
// The bytes of the pixels the window holds.
size_t SizesPictureBytesHeld();
