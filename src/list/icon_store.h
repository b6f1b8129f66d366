// The columns of the icon list's model, shared by the fill, the search and the popup.
#pragma once

enum IconStoreColumn {
    IconPictureColumn,  // GdkPixbuf in the reference look only (else null), or null when
                        // the file gave no picture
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
