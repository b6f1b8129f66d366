// Reads one icon entry for its row: the picture, the file's identity and the link status.
#pragma once
#include "scan/core/walker.h"

struct DecodedEntry;

// Everything is read relative to the entry's folder, so a path longer than PATH_MAX reads
// like any other. A file whose status cannot be read gives no picture and is not a link.
// Safe to call from several threads at once.
void ReadIconEntry(const IconEntry& entry, bool linkStep, DecodedEntry& result);
