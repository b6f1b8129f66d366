// A light pass over an SVG file's markup before the renderer sees it: how many elements it
// makes once its entities are expanded, and what it refers to outside itself.
#include "svg/core/svg_outline.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Counts stop growing here, far beyond every limit, so that they never overflow.
constexpr size_t Saturated = size_t(1) << 40;
// The parser GTK's loader uses gives up on entities nested about twenty deep; the count
// gives up at twice that, so that its recursion stays shallow whatever the file.
constexpr int MaxEntityDepth = 40;
// Enough to report a drawing's references; a file of a million links says no more.
constexpr size_t MaxHrefs = 64;

size_t SaturatedSum(size_t a, size_t b)
{
    return a >= Saturated - b ? Saturated : a + b;
}

bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsPredefined(const std::string& name)
{
    return name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos";
}

struct Entity {
    std::string Value;
    bool Counted = false;
    bool Visiting = false;
    size_t Bytes = 0;
    size_t Elements = 0;
};

struct Expansion {
    size_t Bytes = 0;
    size_t Elements = 0;
};

struct Scanner {
    const char* Data;
    size_t Size;
    SvgOutline& Outline;
    size_t At = 0;
    std::unordered_map<std::string, Entity> Entities;
    size_t DeclarationAt = 0;   // where an XML declaration may stand: the start, after a byte-order mark

    bool StartsWith(const char* text) const
    {
        size_t length = strlen(text);
        return Size - At >= length && memcmp(Data + At, text, length) == 0;
    }

    void SkipPast(const char* end)
    {
        const char* found = static_cast<const char*>(memmem(Data + At, Size - At, end, strlen(end)));
        At = found ? static_cast<size_t>(found - Data) + strlen(end) : Size;
    }

    void SkipSpace()
    {
        while (At < Size && IsSpace(static_cast<unsigned char>(Data[At])))
            ++At;
    }

    std::string ReadName()
    {
        size_t start = At;
        while (At < Size && IsNameChar(static_cast<unsigned char>(Data[At])))
            ++At;
        return std::string(Data + start, At - start);
    }

    // A quoted literal from At; empty when there is none.
    std::string ReadQuoted()
    {
        if (At >= Size || (Data[At] != '"' && Data[At] != '\''))
            return std::string();
        char quote = Data[At++];
        size_t start = At;
        while (At < Size && Data[At] != quote)
            ++At;
        std::string value(Data + start, At - start);
        if (At < Size)
            ++At;
        return value;
    }

    // Passes a declaration to its '>', quoted literals included.
    void SkipDeclaration()
    {
        while (At < Size && Data[At] != '>') {
            if (Data[At] == '"' || Data[At] == '\'')
                ReadQuoted();
            else
                ++At;
        }
        if (At < Size)
            ++At;
    }

    void ReadEntityDeclaration()
    {
        SkipSpace();
        if (At < Size && Data[At] == '%') {
            Outline.ParameterEntities = true;
            SkipDeclaration();
            return;
        }
        std::string name = ReadName();
        SkipSpace();
        bool internal = At < Size && (Data[At] == '"' || Data[At] == '\'');
        std::string value = internal ? ReadQuoted() : std::string();
        // the first declaration of a name is the one that holds
        if (!name.empty() && !Entities.count(name)) {
            Entity entity;
            entity.Value = std::move(value);
            Entities.emplace(std::move(name), std::move(entity));
        }
        SkipDeclaration();
    }

    void ReadInternalSubset()
    {
        while (At < Size) {
            SkipSpace();
            if (At >= Size)
                return;
            if (Data[At] == ']') {
                SkipDeclaration();
                return;
            }
            if (StartsWith("<!--")) {
                SkipPast("-->");
            } else if (StartsWith("<?")) {
                SkipPast("?>");
            } else if (StartsWith("<!ENTITY")) {
                At += 8;
                ReadEntityDeclaration();
            } else if (StartsWith("<!")) {
                SkipDeclaration();
            } else {
                if (Data[At] == '%')
                    Outline.ParameterEntities = true;
                ++At;
            }
        }
    }

    void ReadDoctype()
    {
        while (At < Size && Data[At] != '[' && Data[At] != '>') {
            if (Data[At] == '"' || Data[At] == '\'')
                ReadQuoted();
            else
                ++At;
        }
        if (At < Size && Data[At] == '[') {
            ++At;
            ReadInternalSubset();
        } else if (At < Size) {
            ++At;
        }
    }

    // The text an entity stands for, counted once; a loop or too deep a nesting is noted.
    void Expand(const std::string& name, Entity& entity, int depth)
    {
        if (entity.Counted)
            return;
        if (entity.Visiting || depth > MaxEntityDepth) {
            if (Outline.EntityFault.empty())
                Outline.EntityFault = entity.Visiting ? "entity &" + name + "; refers to itself"
                                                      : "entities nested more than " +
                                                            std::to_string(MaxEntityDepth) + " deep";
            entity.Bytes = entity.Elements = Saturated;
            entity.Counted = true;
            return;
        }
        entity.Visiting = true;
        Expansion total = CountText(entity.Value, depth);
        entity.Visiting = false;
        entity.Counted = true;
        entity.Bytes = total.Bytes;
        entity.Elements = total.Elements;
    }

    // What a replacement text makes: its bytes, its start tags (a character reference to '<'
    // included, as that turns into markup when the entity is used) and its references. An
    // attribute's value (markup false) makes no elements and only its references count.
    Expansion CountText(const std::string& text, int depth, bool markup = true)
    {
        Expansion total;
        size_t semicolon = text.find(';');   // the next one at or after i, so that each is searched once
        for (size_t i = 0; i < text.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (markup)
                total.Bytes = SaturatedSum(total.Bytes, 1);
            if (markup && (c == '<' || (c == '&' && i + 1 < text.size() && text[i + 1] == '#'))) {
                total.Elements = SaturatedSum(total.Elements, 1);
                continue;
            }
            if (c != '&')
                continue;
            if (semicolon != std::string::npos && semicolon < i)
                semicolon = text.find(';', i);
            if (semicolon == std::string::npos)
                continue;
            size_t end = semicolon;
            Expansion used = Referenced(text.substr(i + 1, end - i - 1), depth + 1);
            total.Bytes = SaturatedSum(total.Bytes, used.Bytes);
            total.Elements = SaturatedSum(total.Elements, used.Elements);
            i = end;
        }
        return total;
    }

    Expansion Referenced(const std::string& name, int depth)
    {
        auto found = Entities.find(name);
        if (found == Entities.end() || IsPredefined(name))
            return Expansion();
        Expand(name, found->second, depth);
        return Expansion{found->second.Bytes, found->second.Elements};
    }

    // An entity reference at At, in content or in an attribute's value.
    void ReadReference()
    {
        ++At;
        if (At < Size && Data[At] == '#')
            return;
        if (At < Size && Data[At] == '%')
            Outline.ParameterEntities = true;
        std::string name = ReadName();
        if (At >= Size || Data[At] != ';')
            return;
        ++At;
        CountsOf(Referenced(name, 1));
    }

    void CountsOf(const Expansion& used)
    {
        // the value's own bytes are counted with the file's
        Outline.ExpandedBytes = SaturatedSum(Outline.ExpandedBytes, used.Bytes);
        Outline.Elements = SaturatedSum(Outline.Elements, used.Elements);
    }

    void ReadAttributeValue(const std::string& element, const std::string& attribute)
    {
        std::string value = ReadQuoted();
        // as XML reads an attribute's value: a literal tab, line feed or carriage return is a
        // space
        for (char& c : value)
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
        if (value.find('&') != std::string::npos)
            CountsOf(CountText(value, 0, false));
        bool isHref = attribute == "href" ||
                      (attribute.size() > 5 && attribute.compare(attribute.size() - 5, 5, ":href") == 0);
        if (isHref && !value.empty() && value[0] != '#' && Outline.Hrefs.size() < MaxHrefs)
            Outline.Hrefs.push_back(SvgHref{element, value});
    }

    // The encoding="..." of the XML declaration at At, which the parser honours only at the
    // start of the file.
    void ReadXmlDeclaration()
    {
        size_t end = Find('>', At);
        const char* found = static_cast<const char*>(memmem(Data + At, end - At, "encoding", 8));
        if (found) {
            At = static_cast<size_t>(found - Data) + 8;
            SkipSpace();
            if (At < Size && Data[At] == '=') {
                ++At;
                SkipSpace();
                Outline.Encoding = ReadQuoted();
            }
        }
        SkipPast("?>");
    }

    // The rules of a style sheet from At to the next markup (its CDATA sections read as
    // text): each rule's selectors, the commas before its '{' telling them apart.
    void CountStyleSelectors()
    {
        size_t commas = 0;
        bool comment = false;
        for (size_t i = At; i < Size; ++i) {
            char c = Data[i];
            if (comment) {
                if (c == '*' && i + 1 < Size && Data[i + 1] == '/')
                    comment = false, ++i;
                continue;
            }
            if (c == '<') {
                if (Size - i >= 9 && memcmp(Data + i, "<![CDATA[", 9) == 0) {
                    i += 8;
                    continue;
                }
                return;
            }
            if (c == '/' && i + 1 < Size && Data[i + 1] == '*')
                comment = true, ++i;
            else if (c == ',')
                ++commas;
            else if (c == '{')
                Outline.StyleSelectors = SaturatedSum(Outline.StyleSelectors, commas + 1), commas = 0;
            else if (c == '}' || c == ';')
                commas = 0;
        }
    }

    void ReadElement()
    {
        Outline.Elements = SaturatedSum(Outline.Elements, 1);
        std::string element = ReadName();
        while (At < Size) {
            SkipSpace();
            if (At >= Size || Data[At] == '>' || StartsWith("/>"))
                break;
            size_t before = At;
            std::string attribute = ReadName();
            SkipSpace();
            if (At < Size && Data[At] == '=') {
                ++At;
                SkipSpace();
                ReadAttributeValue(element, attribute);
            }
            if (At == before)
                ++At;
        }
        bool style = element == "style" || (element.size() > 6 && element.compare(element.size() - 6, 6, ":style") == 0);
        if (style && At < Size && Data[At] == '>')
            CountStyleSelectors();
    }

    void ReadMarkup()
    {
        if (StartsWith("<!--")) {
            SkipPast("-->");
        } else if (StartsWith("<![CDATA[")) {
            SkipPast("]]>");
        } else if (At == DeclarationAt && StartsWith("<?xml") && At + 5 < Size &&
                   IsSpace(static_cast<unsigned char>(Data[At + 5]))) {
            ReadXmlDeclaration();
        } else if (StartsWith("<?")) {
            SkipPast("?>");
        } else if (StartsWith("<!DOCTYPE")) {
            At += 9;
            ReadDoctype();
        } else if (StartsWith("<!") || StartsWith("</")) {
            SkipDeclaration();
        } else if (At + 1 < Size && IsNameStart(static_cast<unsigned char>(Data[At + 1]))) {
            ++At;
            ReadElement();
        } else {
            ++At;
        }
    }

    // The first c at or after from; Size when there is none.
    size_t Find(char c, size_t from) const
    {
        const char* found = static_cast<const char*>(memchr(Data + from, c, Size - from));
        return found ? static_cast<size_t>(found - Data) : Size;
    }

    void Read()
    {
        Outline.ExpandedBytes = Size;
        if (StartsWith("\xef\xbb\xbf"))
            DeclarationAt = 3;
        // each kept until passed, so that every byte is searched once
        size_t markup = Find('<', 0), reference = Find('&', 0);
        while (At < Size) {
            if (markup < At)
                markup = Find('<', At);
            if (reference < At)
                reference = Find('&', At);
            if (markup == Size && reference == Size)
                return;
            At = std::min(markup, reference);
            if (At == reference)
                ReadReference();
            else
                ReadMarkup();
        }
    }
};

} // namespace

void OutlineSvg(const char* data, size_t size, SvgOutline& outline)
{
    outline = SvgOutline();
    Scanner scanner{data, size, outline, 0, {}, 0};
    scanner.Read();
}
