// The icon list's popup menu and what its items do: copy the path, jump to a link's target.
#pragma once

void ShowIconPopup();
// False when no row is selected, so nothing was copied.
bool CopyIconPath();
void GoToLinkTarget();
