// An index.theme read as icon lookup reads it: a key file of groups and keys.
#include "audit/core/index_theme.h"

#include "png/core/read_up_to.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& text)
{
    size_t start = 0, end = text.size();
    while (start < end && IsBlank(text[start]))
        ++start;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

// \s \t \n \r \\ as GLib unescapes a value; a list keeps "\," for IndexList.
std::string Unescaped(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char code = value[++i];
        switch (code) {
        case 's': out += ' '; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += '\\'; out += code; break;
        }
    }
    return out;
}

void ReadLine(const std::string& line, std::string& group, ThemeIndex& index)
{
    std::string text = Trimmed(line);
    if (text.empty() || text[0] == '#')
        return;
    if (text[0] == '[') {
        size_t close = text.find(']');
        if (close != std::string::npos) {
            group = text.substr(1, close - 1);
            index.Groups[group];
        }
        return;
    }
    size_t equals = text.find('=');
    if (equals == std::string::npos || group.empty())
        return;
    std::string key = Trimmed(text.substr(0, equals));
    index.Groups[group][key] = Unescaped(Trimmed(text.substr(equals + 1)));
}

} // namespace

ThemeIndex ReadThemeIndex(const std::string& text)
{
    ThemeIndex index;
    std::string group;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ReadLine(line, group, index);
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

std::vector<std::string> IndexList(const std::string& value)
{
    std::vector<std::string> elements;
    std::string element;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ',') {
            element += ',';
            ++i;
        } else if (value[i] == ',') {
            if (!element.empty())
                elements.push_back(element);
            element.clear();
        } else {
            element += value[i];
        }
    }
    if (!element.empty())
        elements.push_back(element);
    return elements;
}

bool ReadIndexFile(const std::string& path, std::string& text)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    int kindError = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (kindError != 0) {
        close(fd);
        errno = kindError;
        return false;
    }
    size_t size = static_cast<size_t>(st.st_size);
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
