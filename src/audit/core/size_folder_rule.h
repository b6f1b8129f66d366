// Which picture size a size folder asks for: 32x32, 32x32@2x, 32 and 32@2x.
#pragma once
#include <string>

// N·S for a folder named NxN, NxN@Sx, N or N@Sx (S is 1 without the suffix); 0 for any
// other name.
long long SideNamedBy(const std::string& folderName);
// The side named by the nearest folder of folderPath (read from its end) that names one;
// 0 when none does.
long long ExpectedPictureSide(const std::string& folderPath);
// Whether a picture of width × height in folderPath is of the wrong size. A picture below
// a folder named "animations" is a sprite sheet of frames: whole multiples of the side
// in both directions are right there. expected receives the side asked for (0: none).
bool IsSizeMismatch(const std::string& folderPath, int width, int height, long long& expected);
