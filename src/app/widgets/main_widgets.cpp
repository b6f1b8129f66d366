// The main window's widgets and what the subsystems do with them.
#include "app/widgets/main_widgets.h"

#include "app/widgets/widget_text.h"

MainWidgets Ui;

void PlaceWidget(GtkWidget* widget, PlacedWidget where)
{
    WidgetPlace place = WidgetPlaces[where];
    gtk_widget_set_size_request(widget, place.Width, place.Height);
    gtk_fixed_put(GTK_FIXED(Ui.FixedArea), widget, place.X, place.Y);
    gtk_widget_show(widget);
}

void SetStatusText(const char* programText)
{
    if (Ui.StatusLine)
        gtk_label_set_text(GTK_LABEL(Ui.StatusLine), ProgramTextToUtf8(programText).c_str());
}

bool LinksWanted()
{
    return Ui.LinkToggle && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Ui.LinkToggle));
}
