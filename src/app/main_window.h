// The main window, its widgets and their layout.
#pragma once
#include <gtk/gtk.h>

struct MainWidgets {
    GtkWidget* MainWindow = nullptr;
    GtkWidget* FixedArea = nullptr;
    GtkWidget* PathLabel = nullptr;
    GtkWidget* PathEntry = nullptr;
    GtkWidget* SearchEntry = nullptr;
    GtkWidget* SizeLabel = nullptr;
    GtkWidget* SizeComboBox = nullptr;   // the event box that carries the drop-down's tooltip
    GtkWidget* SizeCombo = nullptr;
    GtkWidget* LinkToggle = nullptr;
    GtkWidget* HelpButton = nullptr;
    GtkWidget* AboutButton = nullptr;
    GtkWidget* IconListScroll = nullptr;
    GtkWidget* IconList = nullptr;
    GtkListStore* IconStore = nullptr;
    GtkWidget* StatusLine = nullptr;      // the label inside the status frame
    GtkWidget* IconPopupMenu = nullptr;
    GtkWidget* PathToClipboardItem = nullptr;
    GtkWidget* SelectLinkTargetItem = nullptr;
    int LastWidth = 800;                  // the size last reported by the window system
    int LastHeight = 600;
    int LastX = 200;
    int LastY = 200;
};

extern MainWidgets Ui;

void OpenMainWindow();
void CreateIconPopupMenu();
void RelayoutMainWindow();
void SetStatusText(const char* programText);
// LinkToggle pressed; a missing toggle counts as released.
bool LinksWanted();
