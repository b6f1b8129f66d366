// A program text as a zero-terminated UTF-8 block for toolkit calls that take UTF-8.
#include "app/core/utf8_buffer.h"

#include "app/core/app_state.h"

#include <cstdlib>

// The first pass counts the bytes needed, the second fills a block of exactly that size plus the
// terminator.
char* ToUtf8Buffer(const char* text)
{
    size_t length = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        length += *p < 0x80 ? 1 : 2;
    char* block = static_cast<char*>(malloc(length + 1));
    App.Utf8Buffer = block;
    if (!block)
        return nullptr;
    char* out = block;
    // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes C3 A9.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80) {
            *out++ = static_cast<char>(*p);
        } else {
            *out++ = static_cast<char>(0xC0 + (*p >> 6));
            *out++ = static_cast<char>(0x80 + (*p & 0x3F));
        }
    }
    *out = 0;
    return block;
}

void ReleaseUtf8Buffer(char* block)
{
    // A later conversion may have put its own block there, and that pointer must stay.
    if (App.Utf8Buffer == block)
        App.Utf8Buffer = nullptr;
    free(block);
}
