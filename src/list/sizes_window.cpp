// The window of one icon across the size folders: a column for each size folder of the
// drop-down, with the file of the icon's name there, its picture, its size and its findings.
#include "list/sizes_window.h"

#include "app/core/app_state.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/picture_pixbuf.h"
#include "app/widgets/widget_text.h"
#include "list/core/size_columns.h"
#include "list/core/size_index_work.h"
#include "list/icon_list_tooltip.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "list/popup.h"
#include "list/shown_pictures.h"
#include "list/sizes_picture.h"
#include "list/sizes_window_signals.h"

#include <memory>
#include <string>

// Shows one icon side by side in the size folders, reading everything afresh at each fill.
// ShowSizesWindow takes the icon's raw name and subfolder from a list row; FillSizesWindow then
// drops the old columns, renews the size index if needed, reads the columns, starts the search for
// findings and builds the widgets. Shown holds what was read and SizesUi the widgets, and both use
// the same column index, which the click signals carry too. Findings come later through an idle
// call that rewrites the labels. DropColumns must run before either list is refilled or the window
// is destroyed.
SizesWidgets SizesUi;

namespace {

constexpr int TextWidth = 170;

// What the window shows: the icon's name and the folder below its size folder, and what
// was read for them.
struct SizesContent {
    std::string Name;
    std::string Subfolder;
    std::vector<SizeColumn> Columns;
    size_t PictureBytes = 0;
    // Outlives the closing of the menu, because the chosen item arrives as a later event that
    // names no column; -1 means no popup since the last fill.
    int PopupColumn = -1;
    std::unique_ptr<SizeFindingsRun> Findings;   // null once the findings are shown
};
SizesContent Shown;

// The build of App.SizeNames under way; null when none is.
std::shared_ptr<SizeIndexWork> IndexWork;
unsigned LastIndexGeneration = 0;
// A build that ends within part of a frame is waited for, so that an ordinary theme's
// columns come with the window; a longer one shows the window first, with a waiting text,
// and the rest of the frame is left for drawing it.
constexpr std::chrono::microseconds IndexWaitWithinFrame{8000};

std::string Words(const std::string& programText)
{
    return ProgramTextToUtf8(programText);
}

GtkWidget* NewTextLabel(const std::string& utf8)
{
    GtkWidget* label = gtk_label_new(utf8.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_misc_set_alignment(GTK_MISC(label), 0, 0);
    gtk_widget_set_size_request(label, TextWidth, -1);
    return label;
}

// drawn tells whether NewPictureBox got pixels. A picture can have a known size and still no
// pixels here, and then the size is shown with a note.
std::string SizeText(const SizeColumn& column, bool drawn)
{
    if (column.Choice.Place == SizePlace::Missing)
        return Words("missing");
    if (!column.Result.HasPicture())
        return Words("no picture");
    // The multiplication sign is the single byte D7, which is not valid UTF-8 by itself, so the
    // text must pass through Words before a label gets it. A width of 48 and a height of 32 give
    // "48 × 32".
    std::string size =
        Words(std::to_string(column.Result.Image.Width) + " \xD7 " + std::to_string(column.Result.Image.Height));
    return drawn ? size : size + Words(", too large to draw here");
}

std::string PlaceText(const SizeColumn& column)
{
    const SizeChoice& choice = column.Choice;
    if (choice.Place == SizePlace::Missing)
        return Words("no ") + ShownText(Shown.Name) + Words(" below this folder");
    std::string file = ShownText(SubfolderBelow(choice.Entry.FolderPath, column.SizeFolder) + choice.Entry.FileName);
    std::string text = choice.Place == SizePlace::SamePlace ? file : Words("elsewhere: ") + file;
    if (column.Result.IsLink)
        text += Words("\nlink to ") + ShownText(column.Result.LinkTarget);
    return text;
}

// A missing icon gives an empty text, while a file without problems gets a sentence, so the two
// cases stay distinguishable.
std::string FindingsText(const SizeColumn& column, const CheckFindings& findings)
{
    if (column.Choice.Place == SizePlace::Missing)
        return "";
    const IconEntry& entry = column.Choice.Entry;
    std::string text = RowProblemsText(findings, column.SizeFolder, entry.FolderPath + entry.FileName);
    return text.empty() ? Words("No problems found") : text;
}

// The audit's findings arrive after the pictures are shown; a run that was replaced or
// closed meanwhile has gone, and its wake finds nothing to take.
gboolean OnSizesFindingsFound(gpointer)
{
    // A late wake of a replaced run may meet its successor, so the run must also be done. If it
    // is, this wake shows its findings and the successor's own wake then finds null.
    if (!Shown.Findings || !Shown.Findings->Done())
        return FALSE;
    std::vector<CheckFindings>& findings = Shown.Findings->Findings();
    // Findings are matched to columns by position, so the run must hold an entry for each column,
    // missing ones included.
    for (size_t i = 0; i < Shown.Columns.size() && i < SizesUi.Columns.size(); ++i)
        gtk_label_set_text(GTK_LABEL(SizesUi.Columns[i].FindingsText),
                           FindingsText(Shown.Columns[i], findings[i]).c_str());
    Shown.Findings.reset();
    return FALSE;
}

// The picture in a box that takes the right click; null when there are no pixels to draw.
GtkWidget* NewPictureBox(SizeColumn& column, int index)
{
    GdkPixbuf* picture = TakeDecodedPicture(column.Result.Image);
    if (!picture)
        return nullptr;
    // Counts whole rows with their padding: a rowstride of 192 and a height of 48 add 9216 bytes.
    // The casts come before the product, so it is not computed in int.
    Shown.PictureBytes += size_t(gdk_pixbuf_get_rowstride(picture)) * size_t(gdk_pixbuf_get_height(picture));
    GtkWidget* box = gtk_event_box_new();
    // the box takes the clicks before the picture's own window can
    gtk_event_box_set_above_child(GTK_EVENT_BOX(box), TRUE);
    gtk_container_add(GTK_CONTAINER(box), NewCheckeredPicture(picture));
    // The drawing area holds its own reference by now; giving this one back lets the pixels go
    // when the widget is destroyed.
    g_object_unref(picture);
    ConnectSizesPictureSignals(box, index);
    return box;
}

GtkWidget* NewColumn(SizeColumn& column, int index, SizesColumnWidgets& widgets)
{
    GtkWidget* box = gtk_vbox_new(FALSE, 4);
    widgets.Title = gtk_label_new(nullptr);
    // The folder name is escaped, so a & or < in it appears as text instead of breaking the
    // markup.
    char* markup = g_markup_printf_escaped("<b>%s</b>", ShownText(column.SizeName).c_str());
    gtk_label_set_markup(GTK_LABEL(widgets.Title), markup);
    g_free(markup);
    gtk_misc_set_alignment(GTK_MISC(widgets.Title), 0, 0);
    gtk_box_pack_start(GTK_BOX(box), widgets.Title, FALSE, FALSE, 0);
    // Comes before the size label, whose text depends on whether a box was made.
    widgets.PictureBox = NewPictureBox(column, index);
    if (widgets.PictureBox) {
        // With a scale of 0 the box keeps the picture's size instead of filling the column, so
        // clicks beside the picture do not count as clicks on it.
        GtkWidget* align = gtk_alignment_new(0, 0, 0, 0);
        gtk_container_add(GTK_CONTAINER(align), widgets.PictureBox);
        gtk_box_pack_start(GTK_BOX(box), align, FALSE, FALSE, 0);
    }
    widgets.SizeText = NewTextLabel(SizeText(column, widgets.PictureBox != nullptr));
    widgets.PlaceText = NewTextLabel(PlaceText(column));
    bool found = column.Choice.Place != SizePlace::Missing;
    widgets.FindingsText = NewTextLabel(found ? Words("Looking for problems ...") : "");
    for (GtkWidget* label : {widgets.SizeText, widgets.PlaceText, widgets.FindingsText})
        gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    return box;
}

std::string HeaderText()
{
    std::string text = ShownText(Shown.Name) + Words(" at ") +
                       (Shown.Subfolder.empty() ? Words("the top") : ShownText(Shown.Subfolder)) +
                       Words(" of each size folder of ") + ShownText(App.BaseFolder);
    const SizeIndex& index = App.SizeNames;
    // The index may list fewer folders than it counted: with 40 counted and 32 listed, the header
    // ends in "; the first 32 of 40 size folders".
    if (index.SizeCount > index.Sizes.size())
        text += Words("; the first " + std::to_string(index.Sizes.size()) + " of " +
                      std::to_string(index.SizeCount) + " size folders");
    return text;
}

void CreateSizesMenu()
{
    // attached to no widget, the menu keeps its floating reference; the window drops it
    SizesUi.Menu = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));
    SizesUi.PathItem = gtk_menu_item_new_with_label(Words("Path in Clipboard").c_str());
    gtk_menu_shell_append(GTK_MENU_SHELL(SizesUi.Menu), SizesUi.PathItem);
    ConnectSizesMenuItemSignals(SizesUi.PathItem);
    gtk_widget_show_all(SizesUi.Menu);
}

void CreateSizesWindow()
{
    SizesUi.Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_transient_for(GTK_WINDOW(SizesUi.Window), GTK_WINDOW(Ui.MainWindow));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(SizesUi.Window), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(SizesUi.Window), 760, 420);
    gtk_container_set_border_width(GTK_CONTAINER(SizesUi.Window), 8);
    GtkWidget* box = gtk_vbox_new(FALSE, 8);
    SizesUi.Header = NewTextLabel("");
    // Undoes the fixed width that NewTextLabel sets; with wrapping off as well, the header stays
    // on one line.
    gtk_widget_set_size_request(SizesUi.Header, -1, -1);
    gtk_label_set_line_wrap(GTK_LABEL(SizesUi.Header), FALSE);
    gtk_box_pack_start(GTK_BOX(box), SizesUi.Header, FALSE, FALSE, 0);
    SizesUi.Scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(SizesUi.Scroll), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_box_pack_start(GTK_BOX(box), SizesUi.Scroll, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(SizesUi.Window), box);
    ConnectSizesWindowSignals(SizesUi.Window);
    CreateSizesMenu();
}

// The old columns and their pictures go before the new ones are read, so the window never
// holds two sets of pixels.
void DropColumns()
{
    // The child is the viewport around the row of columns, so destroying it takes all their
    // widgets along. Before the first fill there is none.
    if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(SizesUi.Scroll)))
        gtk_widget_destroy(old);
    SizesUi.Columns.clear();
    Shown.Findings.reset();
    ReleaseSizeColumns(Shown.Columns);
    Shown.PictureBytes = 0;
    Shown.PopupColumn = -1;
}

void FillSizesWindow();

gboolean OnSizeIndexBuilt(gpointer generation)
{
    if (!IndexWork || IndexWork->Generation != GPOINTER_TO_UINT(generation) || !IndexWork->Done.load())
        return FALSE;
    App.SizeNames = std::move(IndexWork->Index);
    IndexWork.reset();
    if (SizesUi.Window)
        FillSizesWindow();
    return FALSE;
}

// Runs on the index's worker: only GLib's thread-safe wake-up of the GUI thread's loop.
void WakeForSizeIndex(SizeIndexWork& work)
{
    g_idle_add(OnSizeIndexBuilt, GUINT_TO_POINTER(work.Generation));
}

// Whether App.SizeNames answers for the base folder and links, within a frame; else its
// build goes on, and the window is filled when it ends.
bool SizeIndexReady(bool links)
{
    if (SizeIndexAnswers(App.SizeNames, App.BaseFolder, links))
        return true;
    if (!IndexWork || IndexWork->BaseFolder != App.BaseFolder || IndexWork->Links != links) {
        IndexWork = std::make_shared<SizeIndexWork>();
        IndexWork->BaseFolder = App.BaseFolder;
        IndexWork->SizeFolders = App.SizeFolders;
        IndexWork->Links = links;
        IndexWork->Generation = ++LastIndexGeneration;
        StartSizeIndexWork(IndexWork, WakeForSizeIndex);
    }
    if (!WaitForSizeIndexWork(*IndexWork, IndexWaitWithinFrame))
        return false;
    App.SizeNames = std::move(IndexWork->Index);
    IndexWork.reset();
    return true;
}

void ShowIndexWaiting()
{
    std::string title = Words("Sizes of ") + ShownText(Shown.Name);
    gtk_window_set_title(GTK_WINDOW(SizesUi.Window), title.c_str());
    std::string text = Words("Reading the size folders of ") + ShownText(App.BaseFolder) + Words(" ...");
    gtk_label_set_text(GTK_LABEL(SizesUi.Header), text.c_str());
    gtk_widget_show_all(SizesUi.Window);
}

void FillSizesWindow()
{
    DropColumns();
    if (!SizeIndexReady(LinksWanted())) {
        ShowIndexWaiting();
        return;
    }
    ReadSizeColumns(App.SizeNames, Shown.Subfolder, Shown.Name, PicturePixelBudget, 0, Shown.Columns);
    Shown.Findings = std::make_unique<SizeFindingsRun>(SizeFindingsSources(Shown.Columns),
                                                       [] { g_idle_add(OnSizesFindingsFound, nullptr); });
    std::string title = Words("Sizes of ") + ShownText(Shown.Name);
    gtk_window_set_title(GTK_WINDOW(SizesUi.Window), title.c_str());
    gtk_label_set_text(GTK_LABEL(SizesUi.Header), HeaderText().c_str());
    GtkWidget* row = gtk_hbox_new(FALSE, 16);
    SizesUi.Columns.resize(Shown.Columns.size());
    for (size_t i = 0; i < Shown.Columns.size(); ++i)
        gtk_box_pack_start(GTK_BOX(row), NewColumn(Shown.Columns[i], int(i), SizesUi.Columns[i]), FALSE, FALSE, 0);
    gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(SizesUi.Scroll), row);
    gtk_widget_show_all(SizesUi.Window);
}

} // namespace

void ShowSizesWindow(int row)
{
    GtkTreeModel* model = GTK_TREE_MODEL(Ui.IconStore);
    GtkTreeIter iter;
    // A row outside the list leaves an open window as it was.
    if (row < 0 || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, row))
        return;
    // The raw texts are kept for finding files; ShownText is applied only where they are
    // displayed.
    Shown.Name = IconRowRawText(model, &iter, IconRawNameColumn);
    Shown.Subfolder = SubfolderBelow(IconRowRawText(model, &iter, IconRawPathColumn), App.BaseFolder + App.SizeFolder);
    if (!SizesUi.Window)
        CreateSizesWindow();
    FillSizesWindow();
    gtk_window_present(GTK_WINDOW(SizesUi.Window));
}

void CloseSizesWindow()
{
    if (!SizesUi.Window)
        return;
    // Must come before the window is destroyed, because it reaches the columns through
    // SizesUi.Scroll.
    DropColumns();
    gtk_widget_destroy(SizesUi.Window);
    gtk_widget_destroy(SizesUi.Menu);
    // Gives back the reference taken in CreateSizesMenu; the destroy call alone would leave the
    // menu's memory held.
    g_object_unref(SizesUi.Menu);
    SizesUi = SizesWidgets();
}

void RenewSizesWindow()
{
    App.SizeNames = SizeIndex();
    IndexWork.reset();
    if (SizesUi.Window)
        FillSizesWindow();
}

void ShowSizesPopup(int column)
{
    if (!SizesUi.Window || column < 0 || size_t(column) >= Shown.Columns.size() ||
        Shown.Columns[size_t(column)].Choice.Place == SizePlace::Missing)
        return;
    Shown.PopupColumn = column;
    // popped up after the release, so no button is held
    gtk_menu_popup(GTK_MENU(SizesUi.Menu), nullptr, nullptr, nullptr, nullptr, 0, gtk_get_current_event_time());
}

bool CopySizesPath()
{
    // A refill between the popup and the choice resets PopupColumn, so the path of a different
    // icon is not copied by mistake.
    if (!SizesUi.Window || Shown.PopupColumn < 0 || size_t(Shown.PopupColumn) >= Shown.Columns.size())
        return false;
    const SizeChoice& choice = Shown.Columns[size_t(Shown.PopupColumn)].Choice;
    if (choice.Place == SizePlace::Missing)
        return false;
    PutPathOnClipboard(choice.Entry.FolderPath + choice.Entry.FileName);
    return true;
}

bool SizesFindingsPending()
{
    return Shown.Findings != nullptr;
}

bool SizesIndexPending()
{
    return IndexWork != nullptr;
}

size_t SizesPictureBytesHeld()
{
    return SizesUi.Window ? Shown.PictureBytes : 0;
}
