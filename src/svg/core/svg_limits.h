// The bounds of the SVG reader: what one drawing may be, and what loading several costs together.
#pragma once
#include <cstddef>

// The largest icon of the installed themes is a quarter of a MiB; a file larger than this,
// or one that inflates or expands its entities to more, is refused unread.
constexpr size_t MaxSvgBytes = 8u << 20;
// The renderer keeps about 2 KiB per element and takes about 12 µs for one: the most
// elements of an installed icon are under a thousand.
constexpr size_t MaxSvgElements = 20000;

// The renderer matches every selector of a style sheet against every element, and a
// sibling combinator against the earlier siblings too: 100 rules over 19,000 rects took
// minutes. The installed themes' largest style sheets are 11 selectors over 510 elements
// (5,610 pairs); a drawing with more than this many pairs is refused undrawn.
constexpr size_t MaxStyleWork = 100000;

// What the renderer holds while it loads a drawing, guessed from its bytes and elements;
// the loads on all threads together stay within LoadBudgetBytes, the buffers of the files
// they read (bytes, inflated bytes, the outline's copies) within BufferBudgetBytes.
constexpr size_t LoaderBytesPerElement = 2048;
constexpr size_t LoaderBytesPerByte = 3;
constexpr size_t LoadBudgetBytes = 96u << 20;
constexpr size_t BufferBudgetBytes = 48u << 20;
// A load that took more than this gives its memory back to the system when it ends.
constexpr size_t TrimAfterBytes = 4u << 20;
// The renderer's parser shares one lock among all its threads (the names it interns): past a
// few loads at once they wait on each other and on the kernel more than they parse. On 15
// cores, --check of the installed themes took 39 s with a load on every core and 11 s with
// six at once (four: 7.6 s on Papirus against 5.5 s with six; eight or more, slower again).
constexpr size_t LoadsAtOnce = 6;
