// A text cell that answers its size from the widget's text sizes (cell_text_sizes.h) instead of
// laying its text out for every row, and draws as GTK's own text cell does.
#include "list/known_size_text_cell.h"

#include "list/cell_text_sizes.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// The size last answered, for the text it was answered for: neighbouring rows often show
// the same folder, the same empty link and, across a theme's size folders, the same name,
// so the cell keeps its text and its size from row to row while they stay the same. The
// text is kept as a copy: the cell never emits "notify" (see NewKnownSizeTextCell), so a text
// set by a property is found only by comparing it.
struct KnownSizeTextCell {
    GtkCellRendererText Parent;
    bool Sized;   // false: no size known
    std::string SizedText;
    PangoContext* SizedContext;
    guint SizedSerial;
    TextSize Size;
    std::string ColourText;   // the row colour last parsed
    bool ColourParsed;        // ... and whether it was a colour
    GdkColor Colour;
};

struct KnownSizeTextCellClass {
    GtkCellRendererTextClass ParentClass;
};

// the names G_DEFINE_TYPE registers the type under
typedef KnownSizeTextCell GlimmerKnownSizeTextCell;
typedef KnownSizeTextCellClass GlimmerKnownSizeTextCellClass;

struct CellColumns {
    int Text;
    int Colour;
};

GtkCellRendererClass* StockTextCellClass()
{
    return GTK_CELL_RENDERER_CLASS(g_type_class_peek(GTK_TYPE_CELL_RENDERER_TEXT));
}

// The size of the cell's text as the widget's text sizes give it, kept for as long as the
// text and the widget's Pango context stay the same.
TextSize SizeOfText(KnownSizeTextCell* cell, GtkWidget* widget)
{
    const gchar* text = cell->Parent.text;
    PangoContext* context = gtk_widget_get_pango_context(widget);
    guint serial = pango_context_get_serial(context);
    if (!text || !cell->Sized || context != cell->SizedContext || serial != cell->SizedSerial ||
        strcmp(text, cell->SizedText.c_str()) != 0) {
        cell->Size = CellTextSize(widget, context, serial, text);
        cell->Sized = text != nullptr;
        cell->SizedText.assign(text ? text : "");
        cell->SizedContext = context;
        cell->SizedSerial = serial;
    }
    return cell->Size;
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
    TextSize size = SizeOfText(reinterpret_cast<KnownSizeTextCell*>(cell), widget);
    if (width)
        *width = static_cast<gint>(cell->xpad) * 2 + size.Width;
    if (height)
        *height = static_cast<gint>(cell->ypad) * 2 + size.Height;
}

// gtk_tree_model_get_value less its checks of its arguments: GTK hands the cell data
// functions its own model and a row of it, and they read seven values for every row.
void ReadRowValue(GtkTreeModel* model, GtkTreeIter* iter, int column, GValue* value)
{
    GTK_TREE_MODEL_GET_IFACE(model)->get_value(model, iter, column, value);
}

// The row's colour of column, parsed; false where the row has none. The rows that have one
// mostly have the same, so the cell keeps the text it parsed last and what it gave.
bool RowColour(KnownSizeTextCell* cell, GtkTreeModel* model, GtkTreeIter* iter, int column, GdkColor& colour)
{
    GValue value = G_VALUE_INIT;
    ReadRowValue(model, iter, column, &value);
    const gchar* text = g_value_get_string(&value);
    if (text && cell->ColourText != text) {
        cell->ColourParsed = gdk_color_parse(text, &cell->Colour);
        cell->ColourText = text;
    }
    bool parsed = text && cell->ColourParsed;
    if (parsed)
        colour = cell->Colour;
    g_value_unset(&value);
    return parsed;
}

// The text of the row, where it differs from the text the cell holds already, so that an
// unchanged text keeps its size.
void TakeRowText(KnownSizeTextCell* cell, GtkTreeModel* model, GtkTreeIter* iter, int column)
{
    GValue value = G_VALUE_INIT;
    ReadRowValue(model, iter, column, &value);
    const gchar* text = g_value_get_string(&value);
    gchar*& held = cell->Parent.text;
    if (!held || !text || strcmp(held, text) != 0) {
        g_free(held);
        held = g_strdup(text);
    }
    g_value_unset(&value);
}

// What setting "text" and "foreground" does to a text cell that has no markup, without
// GObject's property lookup and notification for each cell of each row: GTK fills the
// cells of every row to size it.
void SetCellFromRow(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                    gpointer data)
{
    const auto* columns = static_cast<const CellColumns*>(data);
    auto* sizedCell = reinterpret_cast<KnownSizeTextCell*>(cell);
    TakeRowText(sizedCell, model, iter, columns->Text);
    GtkCellRendererText* textCell = &sizedCell->Parent;
    GdkColor parsed;
    if (RowColour(sizedCell, model, iter, columns->Colour, parsed)) {
        textCell->foreground.red = parsed.red;
        textCell->foreground.green = parsed.green;
        textCell->foreground.blue = parsed.blue;
        textCell->foreground_set = TRUE;
    } else {
        textCell->foreground_set = FALSE;
    }
}

enum { PropertyVisible = 1 };

// GTK asks every cell of every row by name whether it is visible. Found on the cell's own
// class, the name is looked up once, not once for each class up to GtkCellRenderer.
void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* param)
{
    if (id == PropertyVisible)
        gtk_cell_renderer_set_visible(GTK_CELL_RENDERER(object), g_value_get_boolean(value));
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
}

// Read for every cell of every row: the field gtk_cell_renderer_get_visible returns, without
// the type checks of the cast and the call.
void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* param)
{
    if (id == PropertyVisible)
        g_value_set_boolean(value, reinterpret_cast<GtkCellRenderer*>(object)->visible);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
}

void FreeColumns(gpointer columns)
{
    delete static_cast<CellColumns*>(columns);
}

G_DEFINE_TYPE(GlimmerKnownSizeTextCell, known_size_text_cell, GTK_TYPE_CELL_RENDERER_TEXT)

void known_size_text_cell_init(KnownSizeTextCell* cell)
{
    cell->Sized = false;
    new (&cell->SizedText) std::string();
    new (&cell->ColourText) std::string();
    cell->ColourParsed = false;
}

void Finalize(GObject* object)
{
    using std::string;
    auto* cell = reinterpret_cast<KnownSizeTextCell*>(object);
    cell->SizedText.~string();
    cell->ColourText.~string();
    G_OBJECT_CLASS(StockTextCellClass())->finalize(object);
}

void known_size_text_cell_class_init(KnownSizeTextCellClass* klass)
{
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = SetProperty;
    objectClass->get_property = GetProperty;
    objectClass->finalize = Finalize;
    g_object_class_override_property(objectClass, PropertyVisible, "visible");
    GTK_CELL_RENDERER_CLASS(klass)->get_size = GetSize;
}

// GTK freezes and thaws the notifications of every cell around filling it for each row, and
// GLib makes a notify queue at each freeze and frees it at each thaw. Frozen for its whole
// life, the cell keeps one queue and GTK's freeze and thaw only count; nothing listens to the
// cell's "notify" (the tree view, its columns and accessibility read the cell's properties
// when they need them). The queue goes with the cell's data when it is finalized.
GtkCellRenderer* NewKnownSizeTextCell()
{
    GtkCellRenderer* cell = GTK_CELL_RENDERER(g_object_new(known_size_text_cell_get_type(), nullptr));
    g_object_freeze_notify(G_OBJECT(cell));
    return cell;
}

} // namespace

GtkCellRenderer* PackKnownSizeTextCell(GtkTreeViewColumn* column, gboolean expand, int textColumn,
                                   int colourColumn)
{
    GtkCellRenderer* cell = NewKnownSizeTextCell();
    gtk_tree_view_column_pack_start(column, cell, expand);
    gtk_tree_view_column_set_cell_data_func(column, cell, SetCellFromRow,
                                            new CellColumns{textColumn, colourColumn}, FreeColumns);
    return cell;
}
