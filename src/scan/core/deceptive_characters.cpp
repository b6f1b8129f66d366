// Characters that hide, break or reorder a name where it is shown or written on a line.
#include "scan/core/deceptive_characters.h"

namespace {

struct CodeRange {
    uint32_t First;
    uint32_t Last;
};

constexpr CodeRange DeceptiveCharacters[] = {
    {0x061C, 0x061C},   // Arabic letter mark
    {0x200B, 0x200D},   // zero-width space, non-joiner, joiner
    {0x200E, 0x200F},   // left-to-right and right-to-left marks
    {0x2028, 0x2029},   // line and paragraph separators
    {0x202A, 0x202E},   // embeddings, pop, overrides
    {0x2060, 0x2060},   // word joiner
    {0x2066, 0x2069},   // isolates
    {0xFEFF, 0xFEFF},   // zero-width no-break space
};

} // namespace

bool IsDeceptiveCharacter(uint32_t codePoint)
{
    for (const CodeRange& range : DeceptiveCharacters)
        if (codePoint >= range.First && codePoint <= range.Last)
            return true;
    return false;
}
