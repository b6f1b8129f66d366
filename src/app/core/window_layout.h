// The main window's first place and size, and the places of its widgets in the fixed area:
// the one table that the start-up and the relayout both read.
#pragma once

constexpr int WindowFirstX = 200;
constexpr int WindowFirstY = 200;
constexpr int WindowFirstWidth = 800;
constexpr int WindowFirstHeight = 600;
constexpr int WindowMinWidth = 800;
constexpr int WindowMinHeight = 300;

// What of a place changes with the window's size.
enum class PlaceFollows {
    Nothing,
    RightEdge,   // x keeps its distance from the window's right edge
    Size,        // width and height keep their distance from the window's edges
};

struct WidgetPlace {
    int X, Y, Width, Height;   // in the window's first size
    PlaceFollows Follows;
};

enum PlacedWidget {
    PathLabelPlace,
    PathEntryPlace,
    SizeLabelPlace,
    SizeComboPlace,   // the event box around the drop-down
    LinkTogglePlace,
    SearchEntryPlace,
    HelpButtonPlace,
    AboutButtonPlace,
    IconListPlace,    // the scrolled window around the list
    PlacedWidgetCount
};

constexpr WidgetPlace WidgetPlaces[PlacedWidgetCount] = {
    {8, 10, 70, 20, PlaceFollows::Nothing},
    {80, 5, 350, 25, PlaceFollows::Nothing},
    {428, 10, 40, 20, PlaceFollows::Nothing},
    {470, 3, 100, 28, PlaceFollows::Nothing},
    {571, 3, 28, 28, PlaceFollows::Nothing},
    {600, 5, 135, 25, PlaceFollows::Nothing},
    {737, 3, 28, 28, PlaceFollows::RightEdge},
    {767, 3, 28, 28, PlaceFollows::RightEdge},
    {5, 35, 790, 535, PlaceFollows::Size},
};

// Where widget goes in a window of the given size.
constexpr WidgetPlace PlaceIn(PlacedWidget widget, int windowWidth, int windowHeight)
{
    WidgetPlace place = WidgetPlaces[widget];
    if (place.Follows == PlaceFollows::RightEdge)
        place.X += windowWidth - WindowFirstWidth;
    if (place.Follows == PlaceFollows::Size) {
        place.Width += windowWidth - WindowFirstWidth;
        place.Height += windowHeight - WindowFirstHeight;
    }
    return place;
}
