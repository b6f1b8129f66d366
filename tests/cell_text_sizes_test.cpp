// The list's text cells answer exactly the sizes GTK's own text cell measures: for every
// font, resolution, hinting and direction, for texts of every script, measured on the GUI
// thread or ahead on another one.
#include "app/widgets/widget_text.h"
#include "list/text_measure_run.h"
#include "list/known_size_text_cell.h"
#include "list/cell_text_sizes.h"
#include "gui_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct FontCase {
    const char* name;
    const char* font;        // the view's font; null keeps the theme's
    int dpi;                 // gtk-xft-dpi in 1/1024 dots per inch; 0 keeps it
    int hinting;             // gtk-xft-hinting; -1 keeps it
    const char* hintStyle;   // gtk-xft-hintstyle; null keeps it
    const char* rgba;        // gtk-xft-rgba; null keeps it
    GtkTextDirection direction;
};

const FontCase Fonts[] = {
    {"the theme's font", nullptr, 0, -1, nullptr, nullptr, GTK_TEXT_DIR_LTR},
    {"serif italic", "Serif Italic 13", 0, -1, nullptr, nullptr, GTK_TEXT_DIR_LTR},
    {"small monospace", "Monospace 7", 0, -1, nullptr, nullptr, GTK_TEXT_DIR_LTR},
    {"condensed bold, fractional size", "DejaVu Sans Condensed Bold 10.5", 0, -1, nullptr, nullptr,
     GTK_TEXT_DIR_LTR},
    {"120 dpi, full hinting, subpixels", "Sans 9", 120 * 1024, 1, "hintfull", "rgb", GTK_TEXT_DIR_LTR},
    {"no hinting", "Nimbus Roman 15", 96 * 1024, 0, "hintnone", "none", GTK_TEXT_DIR_LTR},
    {"right to left", "Sans 10", 0, 1, "hintslight", nullptr, GTK_TEXT_DIR_RTL},
};

const std::string LongName = std::string(3000, 'm') + ".png";

const char* const Texts[] = {
    nullptr,
    "",
    "a",
    "go-down.png",
    " leading and trailing spaces.png ",
    "/usr/share/icons/oxygen/base/256x256/actions/",
    "Ünïcödé-ßẞ-€.png",
    "e\u0301-combining-a\u0308.png",
    "مرحبا-عالم.png",
    "abc-שלום-def.png",
    "图标-アイコン-아이콘.png",
    "\U0001F642-emoji.png",
    "\uFFFD\uFFFD-not-utf8.png",
    "line\u240Afeed\u2409tab.png",
    "zero\u200Bwidth\u200Djoiner.png",
    "ไทย-हिन्दी.png",
    "\uFB01-ligature-fi-ffi.png",
    "two\nlines.png",
    LongName.c_str(),
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& other) const { return width == other.width && height == other.height; }
};

std::ostream& operator<<(std::ostream& out, const Size& size)
{
    return out << size.width << "x" << size.height;
}

// A tree view in a shown window, with GTK's text cell and ours in one column over a model of
// one row: text and colour.
struct TextSizesTest : ::testing::Test {
    GtkWidget* Window = nullptr;
    GtkWidget* View = nullptr;
    GtkListStore* Store = nullptr;
    GtkTreeViewColumn* Column = nullptr;
    GtkCellRenderer* Stock = nullptr;
    GtkCellRenderer* Ours = nullptr;
    GtkTreeIter Row;

    void SetUp() override
    {
        Store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
        gtk_list_store_insert_with_values(Store, &Row, -1, 0, "", 1, nullptr, -1);
        View = gtk_tree_view_new_with_model(GTK_TREE_MODEL(Store));
        Column = gtk_tree_view_column_new();
        Stock = gtk_cell_renderer_text_new();
        gtk_tree_view_column_pack_start(Column, Stock, TRUE);
        gtk_tree_view_column_set_attributes(Column, Stock, "text", 0, "foreground", 1, nullptr);
        Ours = PackKnownSizeTextCell(Column, TRUE, 0, 1);
        gtk_tree_view_append_column(GTK_TREE_VIEW(View), Column);
        // scrolled, as in the program: a long name must not make the window wider than X allows
        GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_widget_set_size_request(scroll, 400, 200);
        gtk_container_add(GTK_CONTAINER(scroll), View);
        Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_container_add(GTK_CONTAINER(Window), scroll);
        gtk_widget_show_all(Window);
        ProcessGtk(50);
    }

    void TearDown() override
    {
        gtk_widget_destroy(Window);
        g_object_unref(Store);
        GtkSettings* settings = gtk_settings_get_default();
        gtk_settings_set_long_property(settings, "gtk-xft-dpi", 96 * 1024, "test");
        ProcessGtk(20);
    }

    void Apply(const FontCase& font)
    {
        GtkSettings* settings = gtk_settings_get_default();
        if (font.dpi)
            gtk_settings_set_long_property(settings, "gtk-xft-dpi", font.dpi, "test");
        if (font.hinting >= 0)
            gtk_settings_set_long_property(settings, "gtk-xft-hinting", font.hinting, "test");
        if (font.hintStyle)
            gtk_settings_set_string_property(settings, "gtk-xft-hintstyle", font.hintStyle, "test");
        if (font.rgba)
            gtk_settings_set_string_property(settings, "gtk-xft-rgba", font.rgba, "test");
        PangoFontDescription* description = font.font ? pango_font_description_from_string(font.font) : nullptr;
        gtk_widget_modify_font(View, description);
        if (description)
            pango_font_description_free(description);
        gtk_widget_set_direction(View, font.direction);
        ProcessGtk(20);
    }

    // Both cells filled from the row as the tree view fills them before it sizes a row.
    void SetRowText(const char* text, const char* colour = nullptr)
    {
        gtk_list_store_set(Store, &Row, 0, text, 1, colour, -1);
        gtk_tree_view_column_cell_set_cell_data(Column, GTK_TREE_MODEL(Store), &Row, FALSE, FALSE);
    }

    static Size CellSize(GtkCellRenderer* cell, GtkWidget* widget)
    {
        Size size;
        gtk_cell_renderer_get_size(cell, widget, nullptr, nullptr, nullptr, &size.width, &size.height);
        return size;
    }

    // The stock cell's size with its padding taken off, as the sizes measured ahead are.
    Size StockTextSize() const
    {
        Size size = CellSize(Stock, View);
        size.width -= 2 * static_cast<int>(Stock->xpad);
        size.height -= 2 * static_cast<int>(Stock->ypad);
        return size;
    }
};

// Measures every text as the workers of a fill do: on a thread of its own, with its own
// font map and a context copied from the view's.
std::vector<Size> MeasureOnAnotherThread(GtkWidget* view)
{
    TextFontSetup setup(view);
    std::vector<Size> sizes;
    std::thread worker([&] {
        PangoFontMap* fontMap = pango_cairo_font_map_new();
        PangoContext* context = NewContextLike(setup, fontMap);
        for (const char* text : Texts) {
            TextSize size = MeasureCellText(context, text, setup.Alignment);
            sizes.push_back(Size{size.Width, size.Height});
        }
        g_object_unref(context);
        g_object_unref(fontMap);
    });
    worker.join();
    return sizes;
}

std::string Shown(const char* text)
{
    if (!text)
        return "(null)";
    std::string shown(text);
    return shown.size() > 60 ? shown.substr(0, 60) + "..." : shown;
}

} // namespace

// The font cases follow each other in one view, so each case also shows that the sizes of
// the case before were dropped when the font, the settings or the direction changed.
TEST_F(TextSizesTest, SizesAreGtksOwnForEveryFontAndText)
{
    for (const FontCase& font : Fonts) {
        Apply(font);
        std::vector<Size> ahead = MeasureOnAnotherThread(View);
        for (size_t i = 0; i < sizeof Texts / sizeof Texts[0]; ++i) {
            const char* text = Texts[i];
            SetRowText(text, i % 2 ? "#FF5555" : nullptr);
            Size stock = CellSize(Stock, View);
            EXPECT_EQ(CellSize(Ours, View), stock) << font.name << ": " << Shown(text);
            EXPECT_EQ(ahead[i], StockTextSize()) << font.name << ", measured ahead: " << Shown(text);
            // asked again, from the kept size
            EXPECT_EQ(CellSize(Ours, View), stock) << font.name << ", again: " << Shown(text);

            // placing the text in an area, as for the focus rectangle
            GdkRectangle area = {3, 5, 500, 40};
            int stockPlace[4] = {};
            int ourPlace[4] = {};
            gtk_cell_renderer_get_size(Stock, View, &area, &stockPlace[0], &stockPlace[1], &stockPlace[2],
                                       &stockPlace[3]);
            gtk_cell_renderer_get_size(Ours, View, &area, &ourPlace[0], &ourPlace[1], &ourPlace[2], &ourPlace[3]);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(ourPlace[k], stockPlace[k]) << font.name << ", in an area: " << Shown(text);
        }
    }
}

TEST_F(TextSizesTest, CellsShowTheRowsTextAndColourAsAttributesDo)
{
    // the last colour again after another: a cell keeps the colour it parsed last
    for (const char* colour : {"#FF5555", static_cast<const char*>(nullptr), "#00ff00", "#FF5555", "#00ff00"}) {
        SetRowText("accept.png", colour);
        for (const char* property : {"text", "foreground-set"}) {
            GValue stock = G_VALUE_INIT;
            GValue ours = G_VALUE_INIT;
            GParamSpec* param = g_object_class_find_property(G_OBJECT_GET_CLASS(Stock), property);
            g_value_init(&stock, param->value_type);
            g_value_init(&ours, param->value_type);
            g_object_get_property(G_OBJECT(Stock), property, &stock);
            g_object_get_property(G_OBJECT(Ours), property, &ours);
            gchar* stockText = g_strdup_value_contents(&stock);
            gchar* ourText = g_strdup_value_contents(&ours);
            EXPECT_STREQ(ourText, stockText) << property << " with colour " << (colour ? colour : "none");
            g_free(stockText);
            g_free(ourText);
            g_value_unset(&stock);
            g_value_unset(&ours);
        }
        GdkColor* stockColour = nullptr;
        GdkColor* ourColour = nullptr;
        g_object_get(Stock, "foreground-gdk", &stockColour, nullptr);
        g_object_get(Ours, "foreground-gdk", &ourColour, nullptr);
        ASSERT_TRUE(stockColour && ourColour);
        EXPECT_EQ(ourColour->red, stockColour->red);
        EXPECT_EQ(ourColour->green, stockColour->green);
        EXPECT_EQ(ourColour->blue, stockColour->blue);
        gdk_color_free(stockColour);
        gdk_color_free(ourColour);
    }
}

TEST_F(TextSizesTest, SizesMeasuredAheadAreKeptOnlyWhileTheFontStays)
{
    // sizes no text could have, to tell a kept size from a measured one
    TextFontSetup before(View);
    MeasuredTexts kept{{"kept.png", TextSize{1, 1}}};
    KeepCellTextSizes(View, before, kept);
    TextSize size = CellTextSize(View, "kept.png");
    EXPECT_EQ(size.Width, 1) << "a size measured ahead with the view's font is used";

    TextFontSetup stale(View);
    Apply(Fonts[1]);
    MeasuredTexts late{{"late.png", TextSize{1, 1}}};
    KeepCellTextSizes(View, stale, late);
    SetRowText("late.png");
    EXPECT_EQ(CellSize(Ours, View), CellSize(Stock, View)) << "a size measured with the old font is dropped";
    SetRowText("kept.png");
    EXPECT_EQ(CellSize(Ours, View), CellSize(Stock, View)) << "so is every size kept before the change";

    TextFontSetup now(View);
    MeasuredTexts again{{"kept.png", TextSize{1, 1}}};
    KeepCellTextSizes(View, now, again);
    ForgetCellTextSizes(View);
    SetRowText("kept.png");
    EXPECT_EQ(CellSize(Ours, View), CellSize(Stock, View)) << "a new fill forgets the old rows' sizes";
}

// A fill's measure run keeps the sizes of the entries' names and folders, and of the texts known only once the files are
// read (the links' targets), as the view's cells size them.
TEST_F(TextSizesTest, AMeasureRunKeepsTheSizesOfItsTextsAndOfThoseMeasuredLater)
{
    IconEntries entries = {{"/usr/share/icons/oxygen/base/32x32/apps/", "accept.png"},
                           {"/usr/share/icons/oxygen/base/32x32/apps/", "a-much-longer-name-of-an-icon.png"},
                           {"/home/\xE9t\xE9/", "\xE9t\xE9.png"}};
    std::vector<std::string> later = {"../../22x22/apps/accept.png", "/etc/alternatives/start-here-32.png",
                                      "\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9.png"};
    IconTextMeasureRun run(View);
    run.Start(DistinctEntryTexts(entries));
    run.MeasureLater(later);
    run.KeepSizes();
    std::vector<std::string> shown;
    for (const IconEntry& entry : entries)
        for (const std::string* text : {&entry.FileName, &entry.FolderPath})
            shown.push_back(ShownText(*text));
    shown.insert(shown.end(), later.begin(), later.end());
    for (const std::string& text : shown) {
        SetRowText(text.c_str());
        TextSize kept = CellTextSize(View, text.c_str());
        Size stock = StockTextSize();
        EXPECT_EQ(kept.Width, stock.width) << text;
        EXPECT_EQ(kept.Height, stock.height) << text;
    }
}

// A cell keeps its text's size from row to row while the text stays the same; the size
// must still follow a change of font, and a text set on the cell by its property.
TEST_F(TextSizesTest, AKeptTextSizeFollowsTheFontAndTheTextProperty)
{
    SetRowText("preferences-desktop-theme.png");
    EXPECT_EQ(CellSize(Ours, View), CellSize(Stock, View));
    Apply(Fonts[1]);
    SetRowText("preferences-desktop-theme.png");
    EXPECT_EQ(CellSize(Ours, View), CellSize(Stock, View)) << "the same text in another font";

    // The cell emits no "notify", so only the text itself tells that it changed. A text of
    // the same length as the one before is mostly allocated where that one was freed.
    struct TextCase {
        const char* name;
        const char* before;   // from the row, sized
        const char* set;      // then set by the property
    };
    const TextCase cases[] = {
        {"a longer text", "preferences-desktop-theme.png", "preferences-desktop-theme-with-a-longer-name.png"},
        {"a text of the same length", "iiiiiiii.png", "MMMMMMMM.png"},
        {"the same text again", "mmmmmmmm.png", "mmmmmmmm.png"},
        {"no text", "WWWWWWWW.png", nullptr},
        {"a text after none", nullptr, "WWWWWWWW.png"},
    };
    for (const TextCase& test : cases) {
        SetRowText(test.before);
        EXPECT_EQ(CellSize(Ours, View), CellSize(Stock, View)) << test.name << ", from the row";
        g_object_set(Ours, "text", test.set, nullptr);
        g_object_set(Stock, "text", test.set, nullptr);
        EXPECT_EQ(CellSize(Ours, View), CellSize(Stock, View)) << test.name << ", set by the property";
        gchar* read = nullptr;
        g_object_get(Ours, "text", &read, nullptr);
        EXPECT_STREQ(read, test.set) << test.name;
        g_free(read);
        // and the row's text again, as GTK fills the cell for the next row
        SetRowText(test.before);
        EXPECT_EQ(CellSize(Ours, View), CellSize(Stock, View)) << test.name << ", the row's text again";
    }
}

// The cell answers "visible" from its own class; set and read, it is the renderer's own.
TEST_F(TextSizesTest, VisibleIsTheRenderersOwn)
{
    for (gboolean visible : {gboolean(FALSE), gboolean(TRUE)}) {
        g_object_set(Ours, "visible", visible, nullptr);
        gboolean read = !visible;
        g_object_get(Ours, "visible", &read, nullptr);
        EXPECT_EQ(read, visible);
        EXPECT_EQ(gtk_cell_renderer_get_visible(Ours), visible);
    }
}
