// Filling the icon list: the start-up fill and the rescan of the chosen size folder.
#pragma once

void FillIconList();
void RescanIconList();
// Removes every row and releases the pictures.
void ClearIconList();
