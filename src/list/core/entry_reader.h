// Reads one icon entry for its row: the picture, the file's stamp and the link status.
#pragma once
#include "png/core/png_decode.h"
#include "scan/core/walker.h"

#include <cstddef>

struct DecodedEntry;
struct EntryStamp;

// Everything is read relative to the entry's folder, so a path longer than PATH_MAX reads
// like any other. A file whose status cannot be read gives no picture and is not a link.
// Safe to call from several threads at once.
// The picture keeps its pixels only when they take at most keepLimit bytes; it is read
// and checked to its end all the same. stamp, when given, receives the entry's stamp, taken
// before anything of the file is read.
void ReadIconEntry(const IconEntry& entry, bool linkStep, DecodedEntry& result,
                   size_t keepLimit = KeepAllPixels, EntryStamp* stamp = nullptr);
// The picture alone, read as request asks (no link step); result.ReadStamp tells which file
// was opened.
void ReadIconPicture(const IconEntry& entry, const PngReadRequest& request, DecodedEntry& result);
