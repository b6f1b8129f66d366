// The main window's widgets, created once at start-up, and what the subsystems do with
// them: put one in its place, write the status line, ask the link toggle.
#pragma once
#include "app/core/window_layout.h"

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
    int LastWidth = WindowFirstWidth;     // the size last reported by the window system
    int LastHeight = WindowFirstHeight;
    int LastX = WindowFirstX;
    int LastY = WindowFirstY;
};

extern MainWidgets Ui;

// Puts a new widget in its place of the window's first size, and shows it.
void PlaceWidget(GtkWidget* widget, PlacedWidget where);
void SetStatusText(const char* programText);
// LinkToggle pressed; a missing toggle counts as released.
bool LinksWanted();
