// The main window, its widgets and their layout.
#include "app/main_window.h"

#include "app/embedded_images.h"
#include "app/signal_handlers.h"
#include "app/core/utf8_buffer.h"
#include "app/widgets/widget_ops.h"
#include "app/widgets/widget_text.h"
#include "list/icon_list_tooltip.h"
#include "list/icon_list_view.h"

#include <string>

namespace {

// The widget of each row of WidgetPlaces.
GtkWidget* MainWidgets::* const PlacedMembers[PlacedWidgetCount] = {
    &MainWidgets::PathLabel,  &MainWidgets::PathEntry,  &MainWidgets::SizeLabel,
    &MainWidgets::SizeComboBox, &MainWidgets::LinkToggle, &MainWidgets::SearchEntry,
    &MainWidgets::HelpButton, &MainWidgets::AboutButton, &MainWidgets::IconListScroll,
};

void SetTooltip(GtkWidget* widget, const char* programText)
{
    gtk_widget_set_tooltip_text(widget, ProgramTextToUtf8(programText).c_str());
}

GtkWidget* CreateLabel(const char* programText)
{
    GtkWidget* label = gtk_label_new(ProgramTextToUtf8(programText).c_str());
    gtk_misc_set_alignment(GTK_MISC(label), 1.0f, 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), FALSE);
    return label;
}

// Takes a fresh plain or toggle button and returns it with the picture on it. When the picture
// can't be decoded, the button is destroyed and null comes back, so callers must test the result
// before they connect or place it.
GtkWidget* CreateImageButton(GtkWidget* button, const unsigned char* png, size_t size)
{
    GdkPixbuf* picture = DecodeEmbeddedPicture(png, size);
    if (!picture) {
        gtk_widget_destroy(button);
        return nullptr;
    }
    gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_pixbuf(picture));
    // The image holds its own reference, so the picture now lives as long as the button's image
    // does.
    g_object_unref(picture);
    return button;
}

// Window-manager hints can only be set on the realised window.
void SetMainWindowHints()
{
    // This is null until gtk_widget_realize has run, which is why CreateMainWindow realises the
    // window first. Maximising is left out of both lists below.
    GdkWindow* window = Ui.MainWindow->window;
    gdk_window_set_decorations(window, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_RESIZEH | GDK_DECOR_TITLE |
                                                       GDK_DECOR_MENU | GDK_DECOR_MINIMIZE));
    gdk_window_set_functions(window, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_RESIZE | GDK_FUNC_MINIMIZE |
                                                   GDK_FUNC_CLOSE));
}

void CreateMainWindow()
{
    Ui.MainWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(Ui.MainWindow), ProgramTextToUtf8("Glimmerbox").c_str());
    gtk_window_set_position(GTK_WINDOW(Ui.MainWindow), GTK_WIN_POS_NONE);
    gtk_window_move(GTK_WINDOW(Ui.MainWindow), WindowFirstX, WindowFirstY);
    gtk_window_set_default_size(GTK_WINDOW(Ui.MainWindow), WindowFirstWidth, WindowFirstHeight);
    gtk_window_set_resizable(GTK_WINDOW(Ui.MainWindow), TRUE);
    GdkGeometry geometry = {};
    geometry.min_width = WindowMinWidth;
    geometry.min_height = WindowMinHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(Ui.MainWindow), nullptr, &geometry, GDK_HINT_MIN_SIZE);

    GtkWidget* box = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(Ui.MainWindow), box);
    Ui.FixedArea = gtk_fixed_new();
    // Must be set before the area is realised. A GtkFixed has no window of its own unless asked
    // for one.
    gtk_fixed_set_has_window(GTK_FIXED(Ui.FixedArea), TRUE);
    gtk_box_pack_start(GTK_BOX(box), Ui.FixedArea, TRUE, TRUE, 0);
    // Both the window and the fixed area must exist by now, since handlers go on each. Connecting
    // before the window is realised and shown lets the first configure event fill Ui.LastWidth and
    // Ui.LastHeight.
    ConnectMainWindowSignals();

    gtk_widget_realize(Ui.MainWindow);
    SetMainWindowHints();
    gtk_widget_show_all(Ui.MainWindow);
}

void CreatePathWidgets()
{
    Ui.PathLabel = CreateLabel("Image-Path: ");
    PlaceWidget(Ui.PathLabel, PathLabelPlace);
    Ui.PathEntry = gtk_entry_new();
    // No handler is connected yet, so this text queues no change; GivePathEntryItsIcon connects
    // them later.
    gtk_entry_set_text(GTK_ENTRY(Ui.PathEntry), "path");
    gtk_editable_set_editable(GTK_EDITABLE(Ui.PathEntry), FALSE);
    PlaceWidget(Ui.PathEntry, PathEntryPlace);
}

void CreateSearchEntry()
{
    Ui.SearchEntry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(Ui.SearchEntry), "search");
    GtkEntry* entry = GTK_ENTRY(Ui.SearchEntry);
    gtk_entry_set_icon_from_stock(entry, GTK_ENTRY_ICON_PRIMARY, GTK_STOCK_FIND);
    gtk_entry_set_icon_from_stock(entry, GTK_ENTRY_ICON_SECONDARY, GTK_STOCK_CLEAR);
    for (GtkEntryIconPosition icon : {GTK_ENTRY_ICON_PRIMARY, GTK_ENTRY_ICON_SECONDARY}) {
        gtk_entry_set_icon_activatable(entry, icon, TRUE);
        gtk_entry_set_icon_sensitive(entry, icon, TRUE);
    }
    // Comes after the starting text is set, so "search" is neither reported as a change nor
    // counted as inserted characters.
    ConnectEntrySignals(Ui.SearchEntry, SearchEntryId);
    PlaceWidget(Ui.SearchEntry, SearchEntryPlace);
}

void CreateSizeWidgets()
{
    Ui.SizeLabel = CreateLabel("-Size: ");
    PlaceWidget(Ui.SizeLabel, SizeLabelPlace);
    Ui.SizeCombo = gtk_combo_box_new_text();
    gtk_combo_box_set_focus_on_click(GTK_COMBO_BOX(Ui.SizeCombo), FALSE);
    // The event box, not the combo, is what gets placed and given the tooltip. Its window is
    // invisible, so only the combo is seen.
    Ui.SizeComboBox = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(Ui.SizeComboBox), FALSE);
    gtk_container_add(GTK_CONTAINER(Ui.SizeComboBox), Ui.SizeCombo);
    // Showing the event box alone would leave the combo inside it hidden.
    gtk_widget_show(Ui.SizeCombo);
    ConnectComboSignals();
    PlaceWidget(Ui.SizeComboBox, SizeComboPlace);
}

void CreateLinkToggle()
{
    Ui.LinkToggle = CreateImageButton(gtk_toggle_button_new(), LinkTogglePng, LinkTogglePngSize);
    // Without a picture there is no toggle; the pointer stays null and RelayoutMainWindow passes
    // over it.
    if (!Ui.LinkToggle)
        return;
    // A change of state emits "clicked", so this comes before ConnectButtonSignals; the other way
    // round, opening the window would queue a click on the toggle.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Ui.LinkToggle), LinksShownAtStart);
    SetTooltip(Ui.LinkToggle, "On 'pushed' symbolic links are shown too.");
    gtk_button_set_focus_on_click(GTK_BUTTON(Ui.LinkToggle), FALSE);
    SetAccessibleName(Ui.LinkToggle, "Show symbolic links");
    ConnectButtonSignals(Ui.LinkToggle, LinkToggleId);
    PlaceWidget(Ui.LinkToggle, LinkTogglePlace);
}

// A press on this icon reaches OnEntryIconPress, which queues a Change for the path entry although
// its text is still the same.
void GivePathEntryItsIcon()
{
    GtkEntry* entry = GTK_ENTRY(Ui.PathEntry);
    gtk_entry_set_icon_from_stock(entry, GTK_ENTRY_ICON_SECONDARY, GTK_STOCK_OPEN);
    gtk_entry_set_icon_activatable(entry, GTK_ENTRY_ICON_SECONDARY, TRUE);
    gtk_entry_set_icon_sensitive(entry, GTK_ENTRY_ICON_SECONDARY, TRUE);
    ConnectEntrySignals(Ui.PathEntry, PathEntryId);
}

// The two buttons fail separately: a picture that can't be decoded costs only its own button.
void CreateButtons()
{
    Ui.HelpButton = CreateImageButton(gtk_button_new(), HelpButtonPng, HelpButtonPngSize);
    if (Ui.HelpButton) {
        SetAccessibleName(Ui.HelpButton, "Help");
        ConnectButtonSignals(Ui.HelpButton, HelpButtonId);
        PlaceWidget(Ui.HelpButton, HelpButtonPlace);
    }
    Ui.AboutButton = CreateImageButton(gtk_button_new(), AboutButtonPng, AboutButtonPngSize);
    if (Ui.AboutButton) {
        SetAccessibleName(Ui.AboutButton, "About");
        ConnectButtonSignals(Ui.AboutButton, AboutButtonId);
        PlaceWidget(Ui.AboutButton, AboutButtonPlace);
    }
}

void SetSearchIconTooltip(GtkEntryIconPosition icon, const char* programText)
{
    char* utf8 = ToUtf8Buffer(programText);
    if (!utf8)
        return;
    gtk_entry_set_icon_tooltip_text(GTK_ENTRY(Ui.SearchEntry), icon, utf8);
    ReleaseUtf8Buffer(utf8);
}

// The widgets named here are made without embedded pictures, so they need no null test. The link
// toggle can be missing and gets its tooltip where it is created.
void SetTooltips()
{
    SetSearchIconTooltip(GTK_ENTRY_ICON_PRIMARY, "Find next item");
    SetSearchIconTooltip(GTK_ENTRY_ICON_SECONDARY, "Delete 'search'-term");
    SetTooltip(Ui.PathEntry, "Choose the main-path for icons with the 'folder'-icon'.");
    SetTooltip(Ui.SizeComboBox, "Choose the sub- or size-folder. All icons in the subfolders will be listed.");
}

void CreateStatusLine()
{
    // This is the vertical box from CreateMainWindow. The fixed area in it takes the spare height,
    // while the status row keeps its own.
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(Ui.MainWindow));
    GtkWidget* row = gtk_hbox_new(FALSE, 0);
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    Ui.StatusLine = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(Ui.StatusLine), 0.0f, 0.5f);
    gtk_container_add(GTK_CONTAINER(frame), Ui.StatusLine);
    GtkRequisition natural;
    gtk_widget_size_request(Ui.StatusLine, &natural);
    // Adds 6 pixels to the height of the empty label but keeps at least 22: a height of 15 gives
    // 21 and is raised to 22, while 18 gives 24.
    gtk_widget_set_size_request(frame, 200, natural.height + 6 < 22 ? 22 : natural.height + 6);
    gtk_box_pack_start(GTK_BOX(row), frame, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 2);
    // The window's own show_all ran before this row existed.
    gtk_widget_show_all(row);
}

} // namespace

// The order matters: CreateMainWindow makes the box and the fixed area that hold the rest,
// ConnectIconListSignals needs the list that CreateIconList makes, and the tooltips need their
// widgets.
void OpenMainWindow()
{
    CreateMainWindow();
    if (!Ui.MainWindow)
        return;
    CreatePathWidgets();
    CreateSearchEntry();
    CreateSizeWidgets();
    CreateLinkToggle();
    GivePathEntryItsIcon();
    CreateButtons();
    CreateIconList();
    ConnectIconListSignals();
    SetTooltips();
    ConnectIconListTooltip();
    SetIconListSizing();
    CreateStatusLine();
}

void CreateIconPopupMenu()
{
    // a menu that is attached to no widget keeps the floating reference it was made with,
    // so the program takes it over and drops it in ReleaseResources
    Ui.IconPopupMenu = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));
    Ui.PathToClipboardItem = gtk_menu_item_new_with_label(ProgramTextToUtf8("Path in Clipboard").c_str());
    Ui.SelectLinkTargetItem = gtk_menu_item_new_with_label(ProgramTextToUtf8("Select Link-Target").c_str());
    gtk_menu_shell_append(GTK_MENU_SHELL(Ui.IconPopupMenu), Ui.PathToClipboardItem);
    gtk_menu_shell_append(GTK_MENU_SHELL(Ui.IconPopupMenu), Ui.SelectLinkTargetItem);
    ConnectMenuItemSignals(Ui.PathToClipboardItem, PathToClipboardItemId);
    ConnectMenuItemSignals(Ui.SelectLinkTargetItem, SelectLinkTargetItemId);
    // GtkMenu shows only its items here and not itself, so nothing pops up yet.
    gtk_widget_show_all(Ui.IconPopupMenu);
    gtk_widget_set_sensitive(Ui.SelectLinkTargetItem, FALSE);
}

// Only what follows the window's size is touched: the others keep their places.
void RelayoutMainWindow()
{
    // The index serves both as a PlacedWidget and as a position in PlacedMembers, so the two must
    // keep the same order. With two entries swapped, each widget would be given the other's place.
    for (int i = 0; i < PlacedWidgetCount; ++i) {
        PlacedWidget where = static_cast<PlacedWidget>(i);
        GtkWidget* widget = Ui.*PlacedMembers[i];
        WidgetPlace place = PlaceIn(where, Ui.LastWidth, Ui.LastHeight);
        if (!widget || place.Follows == PlaceFollows::Nothing)
            continue;
        // Either the size or the position changes here, not both: a widget that follows by size is
        // not moved, and one that is moved keeps its size request.
        if (place.Follows == PlaceFollows::Size)
            gtk_widget_set_size_request(widget, place.Width, place.Height);
        else
            gtk_fixed_move(GTK_FIXED(Ui.FixedArea), widget, place.X, place.Y);
    }
}

