// The columns of the icon list's model, shared by the fill, the search and the popup.
#pragma once

enum IconStoreColumn {
    IconPictureColumn,  // GdkPixbuf, left null: the picture cell draws from the pictures
                        // held beside the rows (shown_pictures.h)
    IconNameColumn,     // file name as shown (UTF-8)
    IconPathColumn,     // folder as shown (UTF-8), ends with '/'
    IconLinkColumn,     // link target as shown (UTF-8), empty for a plain file
    IconColourColumn,   // text colour as "#RRGGBB", null for the theme's default
    // The file system's own bytes of the name, the folder and the link target, null where
    // they are byte for byte the text shown (as they are for almost every file), so that a
    // row holds each string once; read them with IconRowRawText (icon_rows.h).
    IconRawNameColumn,
    IconRawPathColumn,
    IconRawLinkColumn,
    IconRowColumn,      // int: the row's own index, by which its picture is found
    IconColumnCount
};

// The shown column whose text a raw column's bytes are when it is null.
constexpr int ShownColumnOf(int rawColumn)
{
    return rawColumn - IconRawNameColumn + IconNameColumn;
}
static_assert(ShownColumnOf(IconRawPathColumn) == IconPathColumn && ShownColumnOf(IconRawLinkColumn) == IconLinkColumn,
              "the raw columns follow the order of the shown ones");

constexpr const char* LinkTextColour = "#FF5555";
