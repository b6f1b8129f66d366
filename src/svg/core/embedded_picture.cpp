// What an <image> of a drawing holds: a bitmap in a data: URL, or a link to a file.
#include "svg/core/embedded_picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Enough of a bitmap to find its size in: a PNG's header, or a JPEG's frame header after
// its first segments.
constexpr size_t HeadBytes = 64u << 10;

int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// The first bytes of base64 text, blanks passed over, up to '=' or anything else.
std::vector<unsigned char> DecodeBase64Head(const std::string& text, size_t from)
{
    std::vector<unsigned char> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = from; i < text.size() && bytes.size() < HeadBytes; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        int value = Base64Value(c);
        if (value < 0)
            break;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<unsigned char>(bits >> count));
        }
    }
    return bytes;
}

uint32_t BigEndian(const std::vector<unsigned char>& b, size_t at, int length)
{
    uint32_t value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | b[at + static_cast<size_t>(i)];
    return value;
}

bool PngSize(const std::vector<unsigned char>& b, uint32_t& width, uint32_t& height)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || !std::equal(signature, signature + 8, b.begin()))
        return false;
    width = BigEndian(b, 16, 4);
    height = BigEndian(b, 20, 4);
    return true;
}

// The frame header's size: SOF0 to SOF15 but for DHT, JPG and DAC.
bool JpegSize(const std::vector<unsigned char>& b, uint32_t& width, uint32_t& height)
{
    if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8)
        return false;
    size_t at = 2;
    while (at + 9 <= b.size() && b[at] == 0xff) {
        unsigned char marker = b[at + 1];
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            height = BigEndian(b, at + 5, 2);
            width = BigEndian(b, at + 7, 2);
            return true;
        }
        at += 2 + BigEndian(b, at + 2, 2);
    }
    return false;
}

std::string Sized(const char* kind, bool known, uint32_t width, uint32_t height)
{
    if (!known)
        return std::string("a ") + kind + " picture of unreadable size";
    return "a " + std::to_string(width) + "x" + std::to_string(height) + " " + kind + " picture";
}

bool HasPrefix(const std::string& text, const char* prefix)
{
    size_t length = strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

} // namespace

std::string DescribeDataPicture(const std::string& url)
{
    size_t comma = url.find(',');
    if (!HasPrefix(url, "data:") || comma == std::string::npos)
        return std::string();
    std::string type = url.substr(5, comma - 5);
    bool base64 = type.size() >= 7 && strcasecmp(type.c_str() + type.size() - 7, ";base64") == 0;
    std::vector<unsigned char> head;
    if (base64)
        head = DecodeBase64Head(url, comma + 1);
    uint32_t width = 0, height = 0;
    bool png = PngSize(head, width, height);
    bool jpeg = !png && JpegSize(head, width, height);
    if (HasPrefix(type, "image/png"))
        return Sized("PNG", png, width, height);
    if (HasPrefix(type, "image/jpeg") || HasPrefix(type, "image/jpg"))
        return Sized("JPEG", jpeg, width, height);
    if (HasPrefix(type, "image/svg"))
        return std::string();
    if (HasPrefix(type, "image/"))
        return "a picture of type " + type.substr(0, type.find(';'));
    // a bitmap the type does not name is still found by its bytes
    if (png || jpeg)
        return Sized(png ? "PNG" : "JPEG", true, width, height);
    return std::string();
}

bool NamesBitmapFile(const std::string& target)
{
    std::string path = target.substr(0, target.find_first_of("?#"));
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (const char* bitmap : {"png", "jpg", "jpeg", "gif", "bmp", "webp", "tif", "tiff", "xpm", "ico"})
        if (strcasecmp(extension.c_str(), bitmap) == 0)
            return true;
    return false;
}
