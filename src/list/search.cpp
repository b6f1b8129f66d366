// Searching the icon list by name, and selecting the row found.
#include "list/search.h"

#include "app/widget_ops.h"

void SearchIconList(bool, const std::string&)
{
}

void SelectIconRow(int row)
{
    SelectIconListRowMuted(row);
}

void ShakeMainWindow()
{
}
