// A picture at its own size on a checkerboard, so that its transparent parts show.
#include "list/sizes_picture.h"

namespace {

constexpr int CheckerSide = 8;

void DrawCheckerboard(cairo_t* cr, const GdkRectangle& area)
{
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    int firstX = area.x / CheckerSide;
    int firstY = area.y / CheckerSide;
    for (int y = firstY; y * CheckerSide < area.y + area.height; ++y)
        for (int x = firstX + ((firstX + y) & 1); x * CheckerSide < area.x + area.width; x += 2)
            cairo_rectangle(cr, x * CheckerSide, y * CheckerSide, CheckerSide, CheckerSide);
    cairo_fill(cr);
}

// Only the exposed part of the picture is handed to cairo, so a large picture costs what
// is on screen, not its whole size, at each expose.
gboolean OnCheckeredPictureExpose(GtkWidget* widget, GdkEventExpose* event, gpointer data)
{
    GdkPixbuf* picture = static_cast<GdkPixbuf*>(data);
    GdkRectangle whole{0, 0, gdk_pixbuf_get_width(picture), gdk_pixbuf_get_height(picture)};
    GdkRectangle area;
    if (!gdk_rectangle_intersect(&event->area, &whole, &area))
        return TRUE;
    cairo_t* cr = gdk_cairo_create(widget->window);
    gdk_cairo_rectangle(cr, &area);
    cairo_clip(cr);
    DrawCheckerboard(cr, area);
    GdkPixbuf* part = gdk_pixbuf_new_subpixbuf(picture, area.x, area.y, area.width, area.height);
    gdk_cairo_set_source_pixbuf(cr, part, area.x, area.y);
    cairo_paint(cr);
    g_object_unref(part);
    cairo_destroy(cr);
    return TRUE;
}

void DropPicture(gpointer data, GClosure*)
{
    g_object_unref(data);
}

} // namespace

GtkWidget* NewCheckeredPicture(GdkPixbuf* picture)
{
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, gdk_pixbuf_get_width(picture), gdk_pixbuf_get_height(picture));
    g_signal_connect_data(area, "expose-event", G_CALLBACK(OnCheckeredPictureExpose), g_object_ref(picture),
                          DropPicture, GConnectFlags(0));
    return area;
}
