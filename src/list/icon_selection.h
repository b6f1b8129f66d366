// The icon list's selection: one row selected muted, none, and which one is.
#pragma once

void SelectIconListRowMuted(int row);
void UnselectIconListMuted();
// The index of the first selected row of the icon list, -1 when none is.
int SelectedIconRow();
