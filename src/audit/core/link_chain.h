// The file a link finally leads to, named as a reader of the link would write it.
#pragma once
#include <string>

// Follows a link (its folder linkFolder, absolute and lexical; text its own text)
// through any further links, by name. The last file is written relative to
// linkFolder when text is relative, else absolute.
std::string FinalLinkTarget(const std::string& linkFolder, const std::string& text);
