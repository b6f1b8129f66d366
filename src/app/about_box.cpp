// The program's about box.
#include "app/about_box.h"

void ShowAboutBox()
{
}
