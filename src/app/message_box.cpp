// A small note with an OK button, running its own loop without being modal.
#include "app/message_box.h"

#include "app/widgets/widget_text.h"

#include <gtk/gtk.h>

namespace {

struct BoxState {
    bool Running = false;
    bool Destroyed = false;
    int Result = 0;
};

// a destruction that follows OK leaves the result at 1
void OnMessageBoxDestroy(GtkWidget*, gpointer data)
{
    BoxState* box = static_cast<BoxState*>(data);
    box->Destroyed = true;
    box->Running = false;
}

void OnOkButtonClicked(GtkButton*, gpointer data)
{
    BoxState* box = static_cast<BoxState*>(data);
    box->Result = 1;
    box->Running = false;
}

void AddOkButton(GtkWidget* dialog, BoxState* box)
{
    GtkWidget* ok = gtk_button_new_from_stock(GTK_STOCK_OK);
    g_signal_connect(ok, "clicked", G_CALLBACK(OnOkButtonClicked), box);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(dialog))), ok);
    gtk_widget_grab_focus(ok);
}

void AddTextLabel(GtkWidget* dialog, const std::string& text)
{
    GtkWidget* label = gtk_label_new(ProgramTextToUtf8(text).c_str());
    gtk_misc_set_padding(GTK_MISC(label), 10, 10);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), label);
}

// The window manager offers moving and minimising only: no resize handles, no maximise
// and no close button.
void SetWindowManagerHints(GtkWidget* dialog)
{
    gtk_widget_realize(dialog);
    GdkWindow* window = gtk_widget_get_window(dialog);
    gdk_window_set_decorations(window, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU |
                                                       GDK_DECOR_MINIMIZE));
    gdk_window_set_functions(window, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE));
}

void FlushPendingEvents()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

} // namespace

// Escape makes GtkDialog send itself a delete event; with no handler stopping it, GTK
// destroys the dialog, which ends the loop below with the result 0.
int ShowMessageBox(const std::string& title, const std::string& text)
{
    BoxState box;
    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), ProgramTextToUtf8(title).c_str());
    gtk_window_set_default_size(GTK_WINDOW(dialog), 100, 50);
    g_signal_connect(dialog, "destroy", G_CALLBACK(OnMessageBoxDestroy), &box);
    AddOkButton(dialog, &box);
    AddTextLabel(dialog, text);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    SetWindowManagerHints(dialog);
    gtk_widget_show_all(dialog);

    box.Running = true;
    box.Result = 0;
    while (box.Running)
        gtk_main_iteration();
    if (!box.Destroyed)
        gtk_widget_destroy(dialog);
    FlushPendingEvents();
    return box.Result;
}
