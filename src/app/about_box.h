// The program's about box.
#pragma once

void ShowAboutBox();
