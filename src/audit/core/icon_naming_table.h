// The standard icon names that applications ask themes for, with their contexts.
#pragma once
#include <cstddef>

// The version of the freedesktop.org icon naming standard the table follows.
constexpr const char* IconNamingVersion = "0.8.90";

struct StandardIconName {
    const char* Name;      // "document-open"
    const char* Context;   // as the standard names it: "Actions", "Applications", "MimeTypes", ...
};

// The names, grouped by context in the standard's order; count receives how many.
const StandardIconName* StandardIconNames(size_t& count);
