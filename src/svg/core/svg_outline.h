// A light pass over an SVG file's markup before the renderer sees it: how many elements it
// makes once its entities are expanded, and what it refers to outside itself.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// An href of an element that does not point into the drawing itself (not "#...").
struct SvgHref {
    std::string Element;   // the element's name as written, "image", "use", "xi:include"
    std::string Target;    // the attribute's value, unescaped as far as the markup goes
};

struct SvgOutline {
    // after every entity reference is replaced by its text; saturated at the first far
    // beyond the limits
    size_t Elements = 0;
    size_t ExpandedBytes = 0;
    std::string EntityFault;         // an entity that refers to itself, or nesting too deep
    bool ParameterEntities = false;  // the document type declares or uses "%name;"
    std::string Encoding;            // as the XML declaration names it; empty when it names none
    size_t StyleSelectors = 0;       // the selectors of its <style> elements' rules
    std::vector<SvgHref> Hrefs;
};

// Reads data as XML markup, as far as counting and hrefs need: comments, CDATA sections,
// processing instructions and the document type declaration are passed over, the internal
// subset's general entities kept for the counts. Linear in size; never fails.
void OutlineSvg(const char* data, size_t size, SvgOutline& outline);
