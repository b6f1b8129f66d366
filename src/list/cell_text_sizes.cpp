// The sizes GTK's text cells give their texts: measured once per distinct text, on any
// thread, and kept with the widget that shows them.
#include "list/cell_text_sizes.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace {

// One widget's sizes, valid for one state of its Pango context. The context is held so
// that a new context can never come at the address of the old one.
struct TextSizeCache {
    // Null until ValidCache first fills it in; from then on the cache owns one reference, released
    // in the destructor.
    PangoContext* Context = nullptr;
    guint Serial = 0;
    std::deque<std::string> Texts;   // the keys' storage: a deque never moves its elements
    // The keys are views into Texts, so the two containers are emptied together, and a key must
    // not outlive its string. Being declared after Texts, the map is also destroyed before it.
    std::unordered_map<std::string_view, TextSize> Sizes;

    TextSizeCache() = default;
    // A copied map would hold views into the other object's strings, and both objects would
    // release the same context reference.
    TextSizeCache(const TextSizeCache&) = delete;
    TextSizeCache& operator=(const TextSizeCache&) = delete;
    ~TextSizeCache()
    {
        if (Context)
            g_object_unref(Context);
    }
};

GQuark CacheQuark()
{
    static const GQuark quark = g_quark_from_static_string("glimmer-text-sizes");
    return quark;
}

// GObject calls this when the widget is finalized or the data is replaced, so the widget owns its
// cache and nothing else deletes it.
void FreeCache(gpointer cache)
{
    delete static_cast<TextSizeCache*>(cache);
}

// The widget's cache, emptied first when the widget's context (context, in the state of
// serial) is another one or has changed since the sizes in it were measured.
TextSizeCache& ValidCache(GtkWidget* widget, PangoContext* context, guint serial)
{
    auto* cache = static_cast<TextSizeCache*>(g_object_get_qdata(G_OBJECT(widget), CacheQuark()));
    if (!cache) {
        cache = new TextSizeCache;
        g_object_set_qdata_full(G_OBJECT(widget), CacheQuark(), cache, FreeCache);
    }
    // A new cache has a null Context and so also takes this branch. Sizes measured at serial 7 are
    // all dropped once the context reports 8.
    if (cache->Context != context || cache->Serial != serial) {
        cache->Sizes.clear();
        cache->Texts.clear();
        // The new reference is taken before the old one is released: when just the serial differs,
        // both pointers name the same object, whose last reference must not go in between.
        g_object_ref(context);
        if (cache->Context)
            g_object_unref(cache->Context);
        cache->Context = context;
        cache->Serial = serial;
    }
    return *cache;
}

TextSizeCache& ValidCache(GtkWidget* widget)
{
    PangoContext* context = gtk_widget_get_pango_context(widget);
    return ValidCache(widget, context, pango_context_get_serial(context));
}

void Keep(TextSizeCache& cache, std::string text, TextSize size)
{
    // Checked before the push, since a duplicate would add a string to Texts that no key refers
    // to. The size kept first stays.
    if (cache.Sizes.count(text))
        return;
    cache.Texts.push_back(std::move(text));
    // The key views the string in its final place in the deque; a view of the parameter would
    // dangle after the return.
    cache.Sizes.emplace(cache.Texts.back(), size);
}

// Direct measuring and TextFontSetup both take the alignment from here, so sizes measured on
// another thread agree with those measured now.
PangoAlignment CellAlignment(GtkWidget* widget)
{
    return gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
}

} // namespace

// Step for step what GtkCellRendererText (GTK 2.24) sets on its layout before it takes the
// pixel extents, with the cell's own font description, which is empty.
TextSize MeasureCellText(PangoContext* context, const char* text, PangoAlignment alignment)
{
    PangoLayout* layout = pango_layout_new(context);
    if (text)
        pango_layout_set_text(layout, text, -1);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_layout_set_single_paragraph_mode(layout, FALSE);
    PangoFontDescription* cellFont = pango_font_description_new();
    PangoAttribute* font = pango_attr_font_desc_new(cellFont);
    pango_font_description_free(cellFont);
    // From 0 to G_MAXINT the attribute covers the whole text, whatever its length in bytes.
    font->start_index = 0;
    font->end_index = G_MAXINT;
    // The list takes ownership of the attribute, so releasing the list is enough.
    pango_attr_list_insert(attributes, font);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    // Without a width the wrap mode has no effect, and lines break just at the text's own line
    // breaks.
    pango_layout_set_width(layout, -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
    pango_layout_set_alignment(layout, alignment);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    // The right edge counts the offset too: a rectangle at x 2 with width 40 gives 42.
    return TextSize{logical.x + logical.width, logical.height};
}

TextSize CellTextSize(GtkWidget* widget, const char* text)
{
    PangoContext* context = gtk_widget_get_pango_context(widget);
    return CellTextSize(widget, context, pango_context_get_serial(context), text);
}

TextSize CellTextSize(GtkWidget* widget, PangoContext* context, guint serial, const char* text)
{
    // A null text shares the entry of the empty string; a string_view cannot be built from a null
    // pointer.
    if (!text)
        text = "";
    TextSizeCache& cache = ValidCache(widget, context, serial);
    // The lookup goes by view, so a hit copies no text; a std::string is made just for a text that
    // is new.
    auto found = cache.Sizes.find(std::string_view(text));
    if (found != cache.Sizes.end())
        return found->second;
    TextSize size = MeasureCellText(cache.Context, text, CellAlignment(widget));
    Keep(cache, text, size);
    return size;
}

TextFontSetup::TextFontSetup(GtkWidget* widget)
{
    PangoContext* context = gtk_widget_get_pango_context(widget);
    // The reference keeps this address from being reused, so the pointer comparison in
    // KeepCellTextSizes cannot mistake a later context for this one.
    Measured = PANGO_CONTEXT(g_object_ref(context));
    Serial = pango_context_get_serial(context);
    Font = pango_font_description_copy(pango_context_get_font_description(context));
    const cairo_font_options_t* options = pango_cairo_context_get_font_options(context);
    Options = options ? cairo_font_options_copy(options) : nullptr;
    Resolution = pango_cairo_context_get_resolution(context);
    PangoFontMap* fontMap = pango_context_get_font_map(context);
    // A font map of another kind has no such resolution, and MapResolution keeps its default of
    // 96.
    if (PANGO_IS_CAIRO_FONT_MAP(fontMap))
        MapResolution = pango_cairo_font_map_get_resolution(PANGO_CAIRO_FONT_MAP(fontMap));
    // Pango's language tags live as long as the process, so the pointer is copied and the
    // destructor does not free it.
    Language = pango_context_get_language(context);
    BaseDirection = pango_context_get_base_dir(context);
    BaseGravity = pango_context_get_base_gravity(context);
    GravityHint = pango_context_get_gravity_hint(context);
    RoundGlyphPositions = pango_context_get_round_glyph_positions(context);
    if (const PangoMatrix* matrix = pango_context_get_matrix(context)) {
        HasMatrix = true;
        Matrix = *matrix;
    }
    Alignment = CellAlignment(widget);
}

TextFontSetup::~TextFontSetup()
{
    if (Options)
        cairo_font_options_destroy(Options);
    pango_font_description_free(Font);
    g_object_unref(Measured);
}

PangoContext* NewContextLike(const TextFontSetup& setup, PangoFontMap* fontMap)
{
    // This changes the font map itself, and with it other contexts on that map, so the map should
    // belong to the measuring thread alone.
    if (PANGO_IS_CAIRO_FONT_MAP(fontMap))
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), setup.MapResolution);
    PangoContext* context = pango_font_map_create_context(fontMap);
    pango_cairo_context_set_font_options(context, setup.Options);
    pango_cairo_context_set_resolution(context, setup.Resolution);
    pango_context_set_font_description(context, setup.Font);
    pango_context_set_language(context, setup.Language);
    pango_context_set_base_dir(context, setup.BaseDirection);
    pango_context_set_base_gravity(context, setup.BaseGravity);
    pango_context_set_gravity_hint(context, setup.GravityHint);
    pango_context_set_round_glyph_positions(context, setup.RoundGlyphPositions);
    // A null matrix stands for the identity, which is how a context without a matrix reports
    // itself.
    pango_context_set_matrix(context, setup.HasMatrix ? &setup.Matrix : nullptr);
    return context;
}

void KeepCellTextSizes(GtkWidget* widget, const TextFontSetup& setup, MeasuredTexts& sizes, size_t first,
                       size_t end)
{
    TextSizeCache& cache = ValidCache(widget);
    // A changed context or serial means the sizes were measured under another setup; they are
    // discarded and sizes is left untouched.
    if (cache.Context != setup.Measured || cache.Serial != setup.Serial)
        return;
    // With 10 texts, first 8 and end 16, entries 8 and 9 are kept. Their strings are moved from,
    // even where the text was already known, so the caller must not read them afterwards.
    for (size_t i = first; i < std::min(end, sizes.size()); ++i)
        Keep(cache, std::move(sizes[i].first), sizes[i].second);
}

void ForgetCellTextSizes(GtkWidget* widget)
{
    TextSizeCache& cache = ValidCache(widget);
    // Context and Serial stay as they are, so the next lookup measures into the same cache.
    cache.Sizes.clear();
    cache.Texts.clear();
}
