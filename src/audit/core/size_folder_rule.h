// Which picture size a size folder asks for: 32x32, 32x32@2x, 32x32@2, 32, 32@2x and 32@2.
#pragma once
#include <string>

// N·S for a folder named NxN, NxN@Sx, NxN@S, N, N@Sx or N@S (S is 1 without the suffix);
// 0 for any other name.
long long SideNamedBy(const std::string& folderName);
// The side named by the nearest folder of folderPath (read from its end) that names one;
// 0 when none does.
long long ExpectedPictureSide(const std::string& folderPath);
// Whether a picture of width × height in folderPath is of the wrong size: not square, or
// not of the side the folder asks for. A picture below
// a folder named "animations" is a sprite sheet of frames: whole multiples of the side
// in both directions are right there. expected receives the side asked for (0: none).
bool IsSizeMismatch(const std::string& folderPath, int width, int height, long long& expected);

// The sides a folder takes, Low to High (both 0: any); from its name, or from index.theme
// for a folder that lookup takes a range of sizes from.
struct SideRange {
    long long Low = 0;
    long long High = 0;
    long long Nominal = 0;   // the side a frame of a sprite sheet has
};
// The same rule over a range: a square picture with its side within it, or whole frames
// of Nominal below "animations".
bool IsOutsideSides(const std::string& folderPath, const SideRange& sides, int width, int height);
// Whether the picture breaks that rule only by not being square.
bool IsOnlyNotSquare(const std::string& folderPath, const SideRange& sides, int width, int height);
// "32x32", or "28x28 to 36x36" for a range.
std::string SidesText(const SideRange& sides);
