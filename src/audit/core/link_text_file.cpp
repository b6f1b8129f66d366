// A link that an archive tool or a checkout saved as a small text file of its target.
#include "audit/core/link_text_file.h"

#include "scan/core/paths.h"

bool IsLinkSavedAsText(const unsigned char* bytes, size_t size, std::string& target)
{
    if (size > LinkTextLimit)
        return false;
    std::string text(reinterpret_cast<const char*>(bytes), size);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (text.empty() || text[0] == '/')
        return false;
    for (unsigned char byte : text)
        if (byte < 0x20 || byte == 0x7f)
            return false;
    if (!ExtensionListHas("png;svg;xpm", LowerCase(ExtensionOf(text))))
        return false;
    target = text;
    return true;
}
