// What an <image> of a drawing holds: a bitmap in a data: URL, or a link to a file.
#pragma once
#include <string>

// For a data: URL: "a 16x16 PNG picture", "a JPEG picture of unreadable size", ...; empty
// when it holds no bitmap (an SVG drawing, text).
std::string DescribeDataPicture(const std::string& url);
// Whether a link's target names a bitmap file by its extension (png, jpg, gif, ...).
bool NamesBitmapFile(const std::string& target);
