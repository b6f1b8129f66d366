// Dragging a row out of the icon list: the file as a URI, its path as text, its picture
// under the pointer.
#include "list/icon_drag.h"

#include "app/widgets/gui_thread.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_text.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "list/shown_pictures.h"

#include <string>

namespace {

enum DragTarget : guint { UriTarget = 1, TextTarget = 2 };

// What the drag in progress offers, made when it began. The URI percent-encodes the path's
// own bytes, so a name that is not UTF-8 reaches the drop target exactly.
struct DragOffer {
    std::string Uri;
    std::string Text;
};

DragOffer Offer;

GtkTargetList* NewDragTargets()
{
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(targets, gdk_atom_intern_static_string("text/uri-list"), 0, UriTarget);
    gtk_target_list_add_text_targets(targets, TextTarget);
    return targets;
}

bool FirstButtonHeld()
{
    GdkModifierType state = GdkModifierType(0);
    gdk_display_get_pointer(gtk_widget_get_display(Ui.IconList), nullptr, nullptr, nullptr, &state);
    return (state & GDK_BUTTON1_MASK) != 0;
}

// The row's picture as it is drawn; GTK's own drag picture where the row has none held.
void SetDragPicture(GdkDragContext* context, GtkTreeModel* model, GtkTreeIter* iter)
{
    int row = -1;
    gtk_tree_model_get(model, iter, IconRowColumn, &row, -1);
    GdkPixbuf* picture = HeldIconPicture(row);
    if (!picture) {
        gtk_drag_set_icon_default(context);
        return;
    }
    gtk_drag_set_icon_pixbuf(context, picture, -2, -2);
    g_object_unref(picture);
}

DragOffer OfferOf(GtkTreeModel* model, GtkTreeIter* iter)
{
    std::string path = IconRowRawText(model, iter, IconRawPathColumn) + IconRowRawText(model, iter, IconRawNameColumn);
    DragOffer offer;
    offer.Text = PathAsText(path);
    if (gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr)) {
        offer.Uri = uri;
        g_free(uri);
    }
    return offer;
}

} // namespace

// The press that started the drag has been let go of when the dispatcher comes to it late
// (after a note's own loop); a drag begun then would hold the pointer until the next click.
void BeginIconDrag(int row)
{
    AssertGuiThread();
    GtkTreeModel* model = GTK_TREE_MODEL(Ui.IconStore);
    GtkTreeIter iter;
    if (!FirstButtonHeld() || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, row))
        return;
    Offer = OfferOf(model, &iter);
    GtkTargetList* targets = NewDragTargets();
    GdkDragContext* context = gtk_drag_begin(Ui.IconList, targets, GDK_ACTION_COPY, 1, nullptr);
    gtk_target_list_unref(targets);
    if (context)
        SetDragPicture(context, model, &iter);
}

void AnswerIconDrag(GtkSelectionData* selection, guint info)
{
    AssertGuiThread();
    if (info == UriTarget && !Offer.Uri.empty()) {
        gchar* uris[] = {const_cast<gchar*>(Offer.Uri.c_str()), nullptr};
        gtk_selection_data_set_uris(selection, uris);
    } else if (info == TextTarget) {
        gtk_selection_data_set_text(selection, Offer.Text.c_str(), static_cast<gint>(Offer.Text.size()));
    }
}
