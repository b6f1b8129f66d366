// Characters that hide, break or reorder a name where it is shown or written on a line.
#pragma once
#include <cstdint>

// True for the bidirectional controls (marks, embeddings, overrides, isolates), the
// zero-width and other invisible format characters, and the line and paragraph
// separators: each is drawn as nothing or acts on the text around it.
bool IsDeceptiveCharacter(uint32_t codePoint);
