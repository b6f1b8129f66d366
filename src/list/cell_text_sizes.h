// The sizes GTK's text cells give their texts: measured once per distinct text, on any
// thread, and kept with the widget that shows them.
#pragma once
#include <cstdint>
#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

// A text's layout as a text cell sizes it, padding left out: the right edge and the height
// of its logical rectangle, in pixels.
struct TextSize {
    int Width = 0;
    int Height = 0;
};

// Lays the text out in context as GtkCellRendererText does to answer its size (no markup,
// no wrapping, no ellipsis, the font of the context).
TextSize MeasureCellText(PangoContext* context, const char* text, PangoAlignment alignment);

// The widget's text size for text: looked up, or measured now with the widget's own Pango
// context and kept. What is kept is dropped whenever that context changes in any way
// (font, theme, resolution, hinting, direction, the fonts installed).
TextSize CellTextSize(GtkWidget* widget, const char* text);
// The same, for a caller that has just taken the widget's Pango context and its serial.
TextSize CellTextSize(GtkWidget* widget, PangoContext* context, guint serial, const char* text);

// What a widget's Pango context lays text out with, copied on the GUI thread so that
// another thread can measure exactly alike in a context on its own font map (Pango is safe
// from several threads when each has its own).
struct TextFontSetup {
    PangoContext* Measured = nullptr;   // the widget's context, held for its identity
    guint Serial = 0;                   // that context's serial when copied
    PangoFontDescription* Font = nullptr;
    cairo_font_options_t* Options = nullptr;   // null when the context has none of its own
    double Resolution = -1;
    double MapResolution = 96;
    PangoLanguage* Language = nullptr;
    PangoDirection BaseDirection = PANGO_DIRECTION_LTR;
    PangoGravity BaseGravity = PANGO_GRAVITY_SOUTH;
    PangoGravityHint GravityHint = PANGO_GRAVITY_HINT_NATURAL;
    bool RoundGlyphPositions = true;
    bool HasMatrix = false;
    PangoMatrix Matrix = PANGO_MATRIX_INIT;
    PangoAlignment Alignment = PANGO_ALIGN_LEFT;

    explicit TextFontSetup(GtkWidget* widget);
    ~TextFontSetup();
    TextFontSetup(const TextFontSetup&) = delete;
    TextFontSetup& operator=(const TextFontSetup&) = delete;
};

// A context that measures as the copied one does, on fontMap; the caller unrefs it.
PangoContext* NewContextLike(const TextFontSetup& setup, PangoFontMap* fontMap);

// Drops every size kept for the widget: its rows are about to be replaced.
void ForgetCellTextSizes(GtkWidget* widget);

using MeasuredTexts = std::vector<std::pair<std::string, TextSize>>;
// Keeps sizes measured elsewhere with setup, those from first to end, unless the widget's
// context has changed since.
void KeepCellTextSizes(GtkWidget* widget, const TextFontSetup& setup, MeasuredTexts& sizes, size_t first = 0,
                       size_t end = SIZE_MAX);
