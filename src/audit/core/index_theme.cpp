// An index.theme read as GLib's key-file parser reads it for icon lookup: groups and keys,
// and the lines it rejects.
#include "audit/core/index_theme.h"

#include "png/core/read_up_to.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Of a rejected line, this much is shown.
constexpr size_t ShownLineBytes = 80;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';   // not '\v'
}

bool IsControl(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The line as GLib holds it: its bytes up to the first NUL.
std::string UpToNul(const char* text, size_t size)
{
    const void* nul = memchr(text, '\0', size);
    return std::string(text, nul ? static_cast<const char*>(nul) - text : size);
}

// The shown part of a line, cut where it is long.
std::string Shown(const char* line, size_t size)
{
    std::string text = UpToNul(line, size);
    if (text.size() <= ShownLineBytes)
        return "\"" + text + "\"";
    return "\"" + text.substr(0, ShownLineBytes) + "\"...";
}

// "[name]" followed only by blanks, up to the line's first NUL; a character's UTF-8
// continuation bytes ride along with it, as GLib steps over characters.
bool IsGroupLine(const char* p)
{
    if (*p != '[')
        return false;
    ++p;
    while (*p && *p != ']')
        ++p;
    if (*p != ']')
        return false;
    do
        ++p;
    while (IsContinuation(*p));
    while (*p == ' ' || *p == '\t') {
        do
            ++p;
        while (IsContinuation(*p));
    }
    return *p == '\0';
}

// No '[', ']' or control character, and not empty.
bool IsGroupName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (c == '[' || c == ']' || IsControl(c))
            return false;
    return true;
}

// One character of a locale tag: a Unicode letter or digit, or one of -_.@.
bool IsLocaleCharacter(const char* q, const char* end, const char*& next)
{
    next = g_utf8_find_next_char(q, end);
    if (!next)
        next = end;
    if (*q == '-' || *q == '_' || *q == '.' || *q == '@')
        return true;
    gunichar character = g_utf8_get_char_validated(q, end - q);
    return character != static_cast<gunichar>(-1) && character != static_cast<gunichar>(-2) &&
           g_unichar_isalnum(character);
}

// A key as GLib takes one: no '=', '[' or ']', no blank at either end, then at most one
// "[locale]" at the very end.
bool IsKeyName(const char* p, size_t length)
{
    const char* end = p + length;
    const char* q = p;
    while (q < end && *q && *q != '=' && *q != '[' && *q != ']')
        ++q;
    if (q == p || *p == ' ' || q[-1] == ' ')
        return false;
    if (q < end && *q == '[') {
        ++q;
        const char* next = q;
        while (q < end && *q != '\0' && IsLocaleCharacter(q, end, next))
            q = next;
        if (q >= end || *q != ']')
            return false;
        ++q;
    }
    return q >= end;
}

struct IndexReading {
    ThemeIndex& Index;
    std::string Group;          // the current group; none before the first
    bool InGroup = false;
    std::string FirstGroup;     // where Encoding is looked at
    size_t LineNumber = 0;

    void Reject(const std::string& what)
    {
        Index.LineErrors.push_back("line " + std::to_string(LineNumber) + ": " + what);
    }
};

// A line of the text, read in place: Data[Size] is a NUL that ends it.
struct IndexLine {
    const char* Data;
    size_t Size;
};

void ReadGroupLine(const IndexLine& line, size_t at, IndexReading& reading)
{
    // GLib takes the name up to the line's last ']', then up to a NUL in it
    size_t close = line.Size - 1;
    while (line.Data[close] != ']')
        --close;
    std::string name = UpToNul(line.Data + at + 1, close - at - 1);
    if (!IsGroupName(name)) {
        reading.Reject("[" + name + "] is not a group name that GLib takes");
        return;
    }
    if (!reading.InGroup)
        reading.FirstGroup = name;
    reading.Group = name;
    reading.InGroup = true;
    reading.Index.Groups[name];
}

void ReadKeyLine(const IndexLine& line, size_t at, IndexReading& reading)
{
    if (!reading.InGroup) {
        reading.Reject(Shown(line.Data + at, line.Size - at) + " comes before the first group");
        return;
    }
    const char* start = line.Data + at;
    const char* equals = strchr(start, '=');
    // the line's first byte is no blank, so this stops on the key
    const char* keyEnd = equals - 1;
    while (IsSpace(*keyEnd))
        --keyEnd;
    size_t keyLength = static_cast<size_t>(keyEnd + 1 - start);
    std::string key(start, keyLength);
    if (!IsKeyName(start, keyLength)) {
        reading.Reject("\"" + key + "\" is not a key name that GLib takes");
        return;
    }
    const char* valueStart = equals + 1;
    while (IsSpace(*valueStart))
        ++valueStart;
    size_t valueLength = static_cast<size_t>(line.Data + line.Size - valueStart);
    if (reading.Group == reading.FirstGroup && key == "Encoding" &&
        (valueLength != 5 || g_ascii_strncasecmp(valueStart, "UTF-8", 5) != 0)) {
        reading.Reject("Encoding=" + UpToNul(valueStart, valueLength) + " is not UTF-8");
        return;
    }
    reading.Index.Groups[reading.Group][key] = UpToNul(valueStart, valueLength);
}

// One line without its '\n', as GLib reads it: up to the first NUL for what it is, the
// whole of it for where a group name ends.
void ReadLine(const IndexLine& line, IndexReading& reading)
{
    size_t at = 0;
    while (IsSpace(line.Data[at]))
        ++at;
    const char* start = line.Data + at;
    if (*start == '#' || *start == '\0')
        return;
    if (IsGroupLine(start))
        ReadGroupLine(line, at, reading);
    else if (strchr(start, '=') && *start != '=')
        ReadKeyLine(line, at, reading);
    else
        reading.Reject(Shown(line.Data, line.Size) + " is not a group, a key or a comment");
}

// GLib's reading of a list value; false at the first thing it does not take.
bool ReadListElements(const std::string& value, std::vector<std::string>& elements)
{
    if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr))
        return false;
    std::string element;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == ',') {
            if (!element.empty())
                elements.push_back(element);
            element.clear();
            continue;
        }
        if (c != '\\') {
            element += c;
            continue;
        }
        if (++i == value.size())
            return false;
        switch (value[i]) {
        case 's': element += ' '; break;
        case 't': element += '\t'; break;
        case 'n': element += '\n'; break;
        case 'r': element += '\r'; break;
        case '\\': element += '\\'; break;
        case ',': element += ','; break;
        default: return false;
        }
    }
    if (!element.empty())
        elements.push_back(element);
    return true;
}

} // namespace

ThemeIndex ReadThemeIndex(std::string text)
{
    ThemeIndex index;
    IndexReading reading{index, std::string(), false, std::string(), 0};
    // each line's end becomes a NUL, so that the lines are read in place, none copied
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        bool lineEnd = end != std::string::npos;
        if (!lineEnd)
            end = text.size();
        text[end] = '\0';
        IndexLine line{&text[start], end - start};
        // GLib takes a '\r' off only before a '\n'
        if (lineEnd && line.Size > 0 && text[end - 1] == '\r') {
            text[end - 1] = '\0';
            --line.Size;
        }
        ++reading.LineNumber;
        ReadLine(line, reading);
        start = end + 1;
    }
    return index;
}

const std::string* FindIndexKey(const ThemeIndex& index, const std::string& group, const std::string& key)
{
    auto found = index.Groups.find(group);
    if (found == index.Groups.end())
        return nullptr;
    auto value = found->second.find(key);
    return value == found->second.end() ? nullptr : &value->second;
}

bool ReadIndexList(const std::string& value, std::vector<std::string>& elements)
{
    elements.clear();
    if (!ReadListElements(value, elements)) {
        elements.clear();
        return false;
    }
    return true;
}

namespace {

bool ReadOpenedIndex(int fd, std::string& text, size_t& size)
{
    struct stat st;
    int kindError = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (kindError != 0) {
        close(fd);
        errno = kindError;
        return false;
    }
    size = static_cast<size_t>(st.st_size);
    text.assign(size < IndexFileLimit ? size : IndexFileLimit, '\0');
    ssize_t got = ReadUpTo(fd, &text[0], text.size());
    int error = errno;
    close(fd);
    if (got < 0) {
        errno = error;
        return false;
    }
    text.resize(static_cast<size_t>(got));
    return true;
}

constexpr int IndexOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

} // namespace

bool ReadIndexFileAt(int folderFd, std::string& text, size_t& size)
{
    int fd = openat(folderFd, "index.theme", IndexOpenFlags);
    return fd >= 0 && ReadOpenedIndex(fd, text, size);
}

bool ReadIndexFile(const std::string& path, std::string& text)
{
    int fd = open(path.c_str(), IndexOpenFlags);
    size_t size = 0;
    return fd >= 0 && ReadOpenedIndex(fd, text, size);
}

std::string CutIndexError(std::string& text, size_t size)
{
    if (size <= text.size() || text.size() < IndexFileLimit)
        return std::string();
    size_t lastEnd = text.rfind('\n');
    text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    return "the file is " + std::to_string(size) + " bytes; only its first " + std::to_string(lines) +
           " lines, within " + std::to_string(IndexFileLimit >> 20) +
           " MiB, are checked, since a larger index file is not held whole";
}
