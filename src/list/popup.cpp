// The icon list's popup menu and what its items do: copy the path, jump to a link's target.
#include "list/popup.h"

void ShowIconPopup()
{
}

void CopyIconPath()
{
}

void GoToLinkTarget()
{
}
