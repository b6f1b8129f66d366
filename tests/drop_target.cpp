// A small drop target for the drag test: a window that takes a drop, asks the source for
// the URI list and then for the text, and prints both on standard output, escaped, one
// line each, with the action; it prints where its window is once it is mapped.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtk/gtk.h>
#include <string>

namespace {

const char* const UriList = "text/uri-list";
const char* const Utf8Text = "UTF8_STRING";

// One payload: its kind, its bytes as g_strescape writes them.
void PrintPayload(const char* kind, const guchar* data, gint length)
{
    std::string bytes = data && length > 0 ? std::string(reinterpret_cast<const char*>(data), length) : "";
    gchar* escaped = g_strescape(bytes.c_str(), nullptr);
    printf("%s %s\n", kind, escaped);
    fflush(stdout);
    g_free(escaped);
}

gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer)
{
    printf("action %s\n", context->action == GDK_ACTION_COPY ? "copy" : "other");
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(UriList), time);
    return TRUE;
}

void OnDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                    guint time, gpointer)
{
    gchar* target = gdk_atom_name(selection->target);
    bool uris = g_strcmp0(target, UriList) == 0;
    g_free(target);
    if (uris) {
        PrintPayload("uri", selection->data, selection->length);
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(Utf8Text), time);
        return;
    }
    guchar* text = gtk_selection_data_get_text(selection);
    PrintPayload("text", text, text ? static_cast<gint>(strlen(reinterpret_cast<char*>(text))) : 0);
    g_free(text);
    gtk_drag_finish(context, TRUE, FALSE, time);
}

gboolean OnMapped(GtkWidget* window, GdkEvent*, gpointer)
{
    int x = 0;
    int y = 0;
    gdk_window_get_origin(window->window, &x, &y);
    printf("ready %d %d %d %d\n", x, y, window->allocation.width, window->allocation.height);
    fflush(stdout);
    return FALSE;
}

} // namespace

// drop_target X Y: the window's place on the screen.
int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Drop target");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    if (argc > 2)
        gtk_window_move(GTK_WINDOW(window), atoi(argv[1]), atoi(argv[2]));
    const GtkTargetEntry targets[] = {{const_cast<gchar*>(UriList), 0, 0}, {const_cast<gchar*>(Utf8Text), 0, 1}};
    gtk_drag_dest_set(window, GtkDestDefaults(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT), targets, 2, GDK_ACTION_COPY);
    g_signal_connect(window, "drag-drop", G_CALLBACK(OnDrop), nullptr);
    g_signal_connect(window, "drag-data-received", G_CALLBACK(OnDataReceived), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(OnMapped), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
