// A text cell that answers its size from the widget's text sizes (text_sizes.h) instead of
// laying its text out for every row, and draws as GTK's own text cell does.
#include "list/sized_text_cell.h"

#include "list/text_sizes.h"

#include <cstring>

namespace {

struct SizedTextCell {
    GtkCellRendererText Parent;
};

struct SizedTextCellClass {
    GtkCellRendererTextClass ParentClass;
};

struct CellColumns {
    int Text;
    int Colour;
};

GtkCellRendererClass* StockTextCellClass()
{
    return GTK_CELL_RENDERER_CLASS(g_type_class_peek(GTK_TYPE_CELL_RENDERER_TEXT));
}

// GTK sizes every row with width and height asked and no area; it asks for the offsets
// only to place the focus rectangle of one row, and there the stock code answers.
void GetSize(GtkCellRenderer* cell, GtkWidget* widget, GdkRectangle* cellArea, gint* xOffset,
             gint* yOffset, gint* width, gint* height)
{
    if (cellArea && (xOffset || yOffset)) {
        StockTextCellClass()->get_size(cell, widget, cellArea, xOffset, yOffset, width, height);
        return;
    }
    if (xOffset)
        *xOffset = 0;
    if (yOffset)
        *yOffset = 0;
    if (!width && !height)
        return;
    TextSize size = CellTextSize(widget, GTK_CELL_RENDERER_TEXT(cell)->text);
    if (width)
        *width = static_cast<gint>(cell->xpad) * 2 + size.Width;
    if (height)
        *height = static_cast<gint>(cell->ypad) * 2 + size.Height;
}

// What setting "text" and "foreground" does to a text cell that has no markup, without
// GObject's property lookup and notification for each cell of each row: GTK fills the
// cells of every row to size it.
void SetCellFromRow(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                    gpointer data)
{
    const auto* columns = static_cast<const CellColumns*>(data);
    gchar* text = nullptr;
    gchar* colour = nullptr;
    gtk_tree_model_get(model, iter, columns->Text, &text, columns->Colour, &colour, -1);
    GtkCellRendererText* textCell = GTK_CELL_RENDERER_TEXT(cell);
    g_free(textCell->text);
    textCell->text = text;
    GdkColor parsed;
    if (colour && gdk_color_parse(colour, &parsed)) {
        textCell->foreground.red = parsed.red;
        textCell->foreground.green = parsed.green;
        textCell->foreground.blue = parsed.blue;
        textCell->foreground_set = TRUE;
    } else {
        textCell->foreground_set = FALSE;
    }
    g_free(colour);
}

void FreeColumns(gpointer columns)
{
    delete static_cast<CellColumns*>(columns);
}

void ClassInit(gpointer klass, gpointer)
{
    GTK_CELL_RENDERER_CLASS(klass)->get_size = GetSize;
}

GType SizedTextCellType()
{
    static GType type = 0;
    if (type == 0) {
        GTypeInfo info;
        memset(&info, 0, sizeof info);
        info.class_size = sizeof(SizedTextCellClass);
        info.class_init = ClassInit;
        info.instance_size = sizeof(SizedTextCell);
        type = g_type_register_static(GTK_TYPE_CELL_RENDERER_TEXT, "GlimmerSizedTextCell", &info,
                                      GTypeFlags(0));
    }
    return type;
}

} // namespace

GtkCellRenderer* PackSizedTextCell(GtkTreeViewColumn* column, gboolean expand, int textColumn,
                                   int colourColumn)
{
    GtkCellRenderer* cell = GTK_CELL_RENDERER(g_object_new(SizedTextCellType(), nullptr));
    gtk_tree_view_column_pack_start(column, cell, expand);
    gtk_tree_view_column_set_cell_data_func(column, cell, SetCellFromRow,
                                            new CellColumns{textColumn, colourColumn}, FreeColumns);
    return cell;
}
