// Which picture size a size folder asks for: 32x32, 32x32@2x, 32x32@2, 32, 32@2x and 32@2.
#include "audit/core/size_folder_rule.h"

#include "scan/core/paths.h"

#include <vector>

namespace {

// Nine digits at most, so N·S never overflows.
constexpr size_t MaxDigits = 9;

// Reads a positive decimal number at text[at], moving at past it; 0 when there is none.
long long ReadNumber(const std::string& text, size_t& at)
{
    size_t start = at;
    long long value = 0;
    // Reads one digit beyond MaxDigits, so a ten-digit run is noticed and refused below instead of
    // being cut to its first nine; ten digits still fit in value.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < MaxDigits + 1) {
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    if (at == start || at - start > MaxDigits)
        return 0;
    return value;
}

} // namespace

long long SideNamedBy(const std::string& folderName)
{
    size_t at = 0;
    long long side = ReadNumber(folderName, at);
    if (side == 0)
        return 0;
    if (at < folderName.size() && folderName[at] == 'x') {
        ++at;
        // Both sides must agree: 32x48 names no side, and neither does 32x, since the missing
        // number reads as 0.
        if (ReadNumber(folderName, at) != side)
            return 0;
    }
    long long scale = 1;
    if (at < folderName.size() && folderName[at] == '@') {
        ++at;
        scale = ReadNumber(folderName, at);
        if (scale == 0)
            return 0;
        // hicolor writes its scaled folders without the x
        if (at < folderName.size() && folderName[at] == 'x')
            ++at;
    }
    // Leftover text refuses the whole name, so 32x32-old gives 0 while 32x32@2x gives 32 * 2 = 64.
    return at == folderName.size() ? side * scale : 0;
}

long long ExpectedPictureSide(const std::string& folderPath)
{
    std::vector<std::string> names = PathNames(folderPath);
    // Counts down from the last name, so in 48x48/32/apps the folder 32 wins: apps gives 0 and
    // 48x48 is not reached.
    for (size_t i = names.size(); i-- > 0;)
        if (long long side = SideNamedBy(names[i]))
            return side;
    return 0;
}

bool IsSizeMismatch(const std::string& folderPath, int width, int height, long long& expected)
{
    expected = ExpectedPictureSide(folderPath);
    // When no folder names a side, the range is all 0, which IsOutsideSides takes as no demand, so
    // there is no mismatch.
    return IsOutsideSides(folderPath, SideRange{expected, expected, expected}, width, height);
}

bool IsOutsideSides(const std::string& folderPath, const SideRange& sides, int width, int height)
{
    if (sides.High == 0)
        return false;
    auto fits = [&](long long side) { return side >= sides.Low && side <= sides.High; };
    if (fits(width) && fits(height) && width == height)
        return false;
    bool inAnimations = false;
    for (const std::string& name : PathNames(folderPath))
        inAnimations = inAnimations || name == "animations";
    long long frame = sides.Nominal;
    // frame > 0 must come first, as it guards the divisions; a side of 0 would otherwise pass as a
    // multiple. With a frame of 32, 256x64 is whole frames and 256x40 is not.
    bool wholeFrames = frame > 0 && width > 0 && height > 0 && width % frame == 0 && height % frame == 0;
    return !(inAnimations && wholeFrames);
}

bool IsOnlyNotSquare(const std::string& folderPath, const SideRange& sides, int width, int height)
{
    auto fits = [&](long long side) { return side >= sides.Low && side <= sides.High; };
    // For 28 to 36, 30x34 qualifies but 30x40 does not, its height being out of range too. The
    // last call exempts whole frames below "animations".
    return width != height && fits(width) && fits(height) && IsOutsideSides(folderPath, sides, width, height);
}

std::string SidesText(const SideRange& sides)
{
    std::string low = std::to_string(sides.Low) + "x" + std::to_string(sides.Low);
    if (sides.Low == sides.High)
        return low;
    return low + " to " + std::to_string(sides.High) + "x" + std::to_string(sides.High);
}
