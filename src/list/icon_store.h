// The columns of the icon list's model, shared by the fill, the search and the popup.
#pragma once

enum IconStoreColumn {
    IconPictureColumn,  // GdkPixbuf, left null: the picture cell draws from the pictures
                        // held beside the rows (shown_pictures.h)
    IconNameColumn,     // file name as shown (UTF-8)
    IconPathColumn,     // folder as shown (UTF-8), ends with '/'
    IconLinkColumn,     // link target as shown (UTF-8), empty for a plain file
    IconColourColumn,   // text colour as "#RRGGBB", null for the theme's default
    IconRawNameColumn,  // the file system's own bytes of the name
    IconRawPathColumn,  // ... of the folder
    IconRawLinkColumn,  // ... of the link target
    IconRowColumn,      // int: the row's own index, by which its picture is found
    IconColumnCount
};

constexpr const char* LinkTextColour = "#FF5555";
