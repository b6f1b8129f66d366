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
// the drawings the workers hold at once stay within LoadBudgetBytes, the buffers of the files
// they read (bytes, inflated bytes, the outline's copies) within BufferBudgetBytes.
constexpr size_t LoaderBytesPerElement = 2048;
constexpr size_t LoaderBytesPerByte = 3;
constexpr size_t LoadBudgetBytes = 96u << 20;
constexpr size_t BufferBudgetBytes = 48u << 20;
