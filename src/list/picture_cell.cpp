// The cell that draws a row's picture: it takes the picture's size, known from the first
// pass, whether or not the pixels are held yet, and draws them once they are.
#include "list/picture_cell.h"

#include "list/icon_rows.h"

namespace {

// A GtkCellRendererPixbuf that measures and draws as the stock one does with the row's
// pixbuf set, without the pixbuf being in the model.
struct PictureCell {
    GtkCellRendererPixbuf Parent;
    int Row;
};

struct PictureCellClass {
    GtkCellRendererPixbufClass ParentClass;
};

// the names G_DEFINE_TYPE registers the type under
typedef PictureCell GlimmerPictureCell;
typedef PictureCellClass GlimmerPictureCellClass;

// GTK asks every cell of every row by name whether it is visible. Found on the cell's own
// class, the name is looked up once, not once for each class up to GtkCellRenderer.
enum { PropertyRow = 1, PropertyVisible };

G_DEFINE_TYPE(GlimmerPictureCell, picture_cell, GTK_TYPE_CELL_RENDERER_PIXBUF)
#define PICTURE_CELL(object) (G_TYPE_CHECK_INSTANCE_CAST((object), picture_cell_get_type(), PictureCell))

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* param)
{
    if (id == PropertyRow)
        PICTURE_CELL(object)->Row = g_value_get_int(value);
    else if (id == PropertyVisible)
        gtk_cell_renderer_set_visible(GTK_CELL_RENDERER(object), g_value_get_boolean(value));
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* param)
{
    if (id == PropertyRow)
        g_value_set_int(value, PICTURE_CELL(object)->Row);
    else if (id == PropertyVisible)
        // read for every cell of every row: the field gtk_cell_renderer_get_visible returns,
        // without the type checks of the cast and the call
        g_value_set_boolean(value, reinterpret_cast<GtkCellRenderer*>(object)->visible);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
}

// The stock renderer's arithmetic, with the picture's known size in place of the pixbuf's.
void GetSize(GtkCellRenderer* cell, GtkWidget* widget, GdkRectangle* area, gint* xOffset,
             gint* yOffset, gint* width, gint* height)
{
    int pictureWidth = 0;
    int pictureHeight = 0;
    IconPictureSize(reinterpret_cast<PictureCell*>(cell)->Row, pictureWidth, pictureHeight);
    int fullWidth = static_cast<int>(cell->xpad) * 2 + pictureWidth;
    int fullHeight = static_cast<int>(cell->ypad) * 2 + pictureHeight;
    if (area && pictureWidth > 0 && pictureHeight > 0) {
        if (xOffset) {
            double xalign = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL ? 1.0 - cell->xalign
                                                                                : cell->xalign;
            *xOffset = static_cast<gint>(xalign * (area->width - fullWidth));
            *xOffset = MAX(*xOffset, 0);
        }
        if (yOffset) {
            *yOffset = static_cast<gint>(cell->yalign * (area->height - fullHeight));
            *yOffset = MAX(*yOffset, 0);
        }
    } else {
        if (xOffset)
            *xOffset = 0;
        if (yOffset)
            *yOffset = 0;
    }
    if (width)
        *width = fullWidth;
    if (height)
        *height = fullHeight;
}

// As the stock renderer, but only the exposed part of the picture is handed to cairo,
// so drawing a strip of a very large picture costs that strip, not the whole picture.
void DrawExposedPart(GdkWindow* window, GdkPixbuf* picture, const GdkRectangle& at,
                     const GdkRectangle& part)
{
    GdkPixbuf* exposed = gdk_pixbuf_new_subpixbuf(picture, part.x - at.x, part.y - at.y, part.width,
                                                  part.height);
    if (!exposed)
        return;
    cairo_t* cr = gdk_cairo_create(window);
    gdk_cairo_set_source_pixbuf(cr, exposed, part.x, part.y);
    gdk_cairo_rectangle(cr, &part);
    cairo_fill(cr);
    cairo_destroy(cr);
    g_object_unref(exposed);
}

bool StockDrawingNeeded(GtkCellRenderer* cell, GtkWidget* widget, GtkCellRendererState flags)
{
    gboolean followState = FALSE;
    g_object_get(cell, "follow-state", &followState, nullptr);
    return gtk_widget_get_state(widget) == GTK_STATE_INSENSITIVE || !cell->sensitive ||
           (followState && (flags & (GTK_CELL_RENDERER_SELECTED | GTK_CELL_RENDERER_PRELIT)) != 0);
}

void Render(GtkCellRenderer* cell, GdkDrawable* window, GtkWidget* widget, GdkRectangle* background,
            GdkRectangle* area, GdkRectangle* expose, GtkCellRendererState flags)
{
    GdkRectangle at;
    GetSize(cell, widget, area, &at.x, &at.y, &at.width, &at.height);
    at.x += area->x + static_cast<int>(cell->xpad);
    at.y += area->y + static_cast<int>(cell->ypad);
    at.width -= static_cast<int>(cell->xpad) * 2;
    at.height -= static_cast<int>(cell->ypad) * 2;
    // asked for even when the exposed part misses the picture: a small picture centred in
    // a wide column is out of view while its row is in view, and its row is still drawn
    GdkPixbuf* picture = IconPictureToDraw(PICTURE_CELL(cell)->Row, widget);
    if (!picture)
        return;
    GdkRectangle part;
    if (!gdk_rectangle_intersect(area, &at, &part) || !gdk_rectangle_intersect(expose, &part, &part)) {
        g_object_unref(picture);
        return;
    }
    if (StockDrawingNeeded(cell, widget, flags)) {
        g_object_set(cell, "pixbuf", picture, nullptr);
        GTK_CELL_RENDERER_CLASS(picture_cell_parent_class)->render(cell, window, widget, background, area, expose, flags);
        g_object_set(cell, "pixbuf", nullptr, nullptr);
    } else {
        DrawExposedPart(GDK_WINDOW(window), picture, at, part);
    }
    g_object_unref(picture);
}

void picture_cell_class_init(PictureCellClass* classPointer)
{
    GObjectClass* objectClass = G_OBJECT_CLASS(classPointer);
    objectClass->set_property = SetProperty;
    objectClass->get_property = GetProperty;
    GtkCellRendererClass* cellClass = GTK_CELL_RENDERER_CLASS(classPointer);
    cellClass->get_size = GetSize;
    cellClass->render = Render;
    g_object_class_install_property(objectClass, PropertyRow,
        g_param_spec_int("row", "Row", "The row whose picture is drawn", -1, G_MAXINT, -1,
                         G_PARAM_READWRITE));
    g_object_class_override_property(objectClass, PropertyVisible, "visible");
}

void picture_cell_init(PictureCell* cell)
{
    cell->Row = -1;
}

// As the attribute "row" would set it, without GObject's property lookup and notification
// for each row, nor the argument list of gtk_tree_model_get, nor the checks of
// gtk_tree_model_get_value on the model and the row GTK hands in: GTK fills the cells of
// every row to size it.
void SetPictureCellFromRow(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                           gpointer)
{
    GValue row = G_VALUE_INIT;
    GTK_TREE_MODEL_GET_IFACE(model)->get_value(model, iter, IconRowColumn, &row);
    reinterpret_cast<PictureCell*>(cell)->Row = g_value_get_int(&row);
}

} // namespace

void PackPictureCell(GtkTreeViewColumn* column)
{
    GtkCellRenderer* cell = GTK_CELL_RENDERER(g_object_new(picture_cell_get_type(), nullptr));
    // frozen for its whole life, as the text cells are (known_size_text_cell.cpp): GTK's freeze
    // and thaw around filling it for each row then only count
    g_object_freeze_notify(G_OBJECT(cell));
    gtk_tree_view_column_pack_start(column, cell, FALSE);
    gtk_tree_view_column_set_cell_data_func(column, cell, SetPictureCellFromRow, nullptr, nullptr);
}
