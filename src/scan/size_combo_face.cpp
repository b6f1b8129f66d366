// The face of the size drop-down while it pops up a list. GTK's own face is a cell view that
// the drop-down asks for the size of every item whenever its own size is asked for: after
// each pick, each change of its model and each change of the window around it, which is
// seconds at a hundred thousand items. A drop-down with a child of its own does without
// that cell view and measures nothing, so the face is such a child, built as GTK builds its
// own (a frame drawn in, an event box, a cell view on the theme's base colour): it looks
// the same and measures the selected item alone.
#include "scan/size_combo_face.h"

#include "app/core/event_queue.h"

namespace {

GtkWidget* FaceFrame = nullptr;
GtkWidget* FaceView = nullptr;

void ShowSelectedItem(GtkComboBox* combo)
{
    if (!gtk_cell_view_get_model(GTK_CELL_VIEW(FaceView)))
        return;
    int active = gtk_combo_box_get_active(combo);
    GtkTreePath* path = active < 0 ? nullptr : gtk_tree_path_new_from_indices(active, -1);
    gtk_cell_view_set_displayed_row(GTK_CELL_VIEW(FaceView), path);
    if (path)
        gtk_tree_path_free(path);
}

void ShowBaseColour(GtkWidget* combo)
{
    GtkStyle* style = gtk_widget_get_style(combo);
    gtk_cell_view_set_background_color(GTK_CELL_VIEW(FaceView), &style->base[gtk_widget_get_state(combo)]);
}

// The face follows the drop-down, as GTK's own does: drawing, not the user's doing, so
// nothing is queued, muted or not.
void OnComboChanged(GtkComboBox* combo, gpointer)
{
    if (FaceView)
        ShowSelectedItem(combo);
}

void OnComboStyleSet(GtkWidget* combo, GtkStyle*, gpointer)
{
    if (FaceView)
        ShowBaseColour(combo);
}

// A press on GTK's own face pops the list up, and GTK keeps the release that follows from
// closing it again; a release it does not expect closes it. So the list comes with the
// release on this face of a press on it, a click, which asks the dispatcher to pop it up.
bool FacePressed = false;

gboolean OnFacePress(GtkWidget*, GdkEventButton* event, gpointer)
{
    FacePressed = event->type == GDK_BUTTON_PRESS;
    return TRUE;
}

gboolean OnFaceRelease(GtkWidget* box, GdkEventButton* event, gpointer)
{
    bool over = event->x >= 0 && event->y >= 0 && event->x < box->allocation.width && event->y < box->allocation.height;
    if (FacePressed && over)
        QueueEvent(EventKind::WidgetEvent, SizeFaceId, MainWindowId, WidgetEventType::Click, 0);
    FacePressed = false;
    return TRUE;
}

void FollowCombo(GtkWidget* combo)
{
    const char* following = "glimmer-size-face";
    if (g_object_get_data(G_OBJECT(combo), following))
        return;
    g_object_set_data(G_OBJECT(combo), following, combo);
    g_signal_connect(combo, "changed", G_CALLBACK(OnComboChanged), nullptr);
    g_signal_connect(combo, "style-set", G_CALLBACK(OnComboStyleSet), nullptr);
}

GtkWidget* NewFace()
{
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    GtkWidget* box = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    g_signal_connect(box, "button-press-event", G_CALLBACK(OnFacePress), nullptr);
    g_signal_connect(box, "button-release-event", G_CALLBACK(OnFaceRelease), nullptr);
    GtkWidget* view = gtk_cell_view_new();
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view), cell, TRUE);
    gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(view), cell, "text", 0, nullptr);
    gtk_container_add(GTK_CONTAINER(box), view);
    gtk_container_add(GTK_CONTAINER(frame), box);
    gtk_widget_show_all(frame);
    return frame;
}

} // namespace

void AddSizeFace(GtkWidget* combo)
{
    if (FaceFrame)
        return;
    FollowCombo(combo);
    FaceFrame = NewFace();
    FaceView = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(FaceFrame))));
    g_object_add_weak_pointer(G_OBJECT(FaceFrame), reinterpret_cast<gpointer*>(&FaceFrame));
    g_object_add_weak_pointer(G_OBJECT(FaceView), reinterpret_cast<gpointer*>(&FaceView));
    ShowBaseColour(combo);
    gtk_container_add(GTK_CONTAINER(combo), FaceFrame);
}

// GTK makes its own face again and points it at the drop-down's selection, which needs a
// model: an empty one stands in for the time.
void RemoveSizeFace(GtkWidget* combo)
{
    if (!FaceFrame)
        return;
    GtkListStore* none = gtk_list_store_new(1, G_TYPE_STRING);
    gtk_combo_box_set_model(GTK_COMBO_BOX(combo), GTK_TREE_MODEL(none));
    gtk_container_remove(GTK_CONTAINER(combo), FaceFrame);
    gtk_combo_box_set_model(GTK_COMBO_BOX(combo), nullptr);
    g_object_unref(none);
}

void SetSizeFaceModel(GtkWidget* combo, GtkTreeModel* model)
{
    if (!FaceView)
        return;
    gtk_cell_view_set_model(GTK_CELL_VIEW(FaceView), model);
    ShowSelectedItem(GTK_COMBO_BOX(combo));
}

GtkWidget* SizeFaceView()
{
    return FaceView;
}
