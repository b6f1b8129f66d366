// Reading a file in blocks of a known size.
#pragma once
#include <cstddef>
#include <sys/types.h>

// Fills buffer with up to size bytes, as far as the file goes, through short reads and
// interruptions; the count read, or -1 on an error.
ssize_t ReadUpTo(int fd, void* buffer, size_t size);
// The same from offset on, positional: threads may share one open file.
ssize_t ReadUpToAt(int fd, void* buffer, size_t size, off_t offset);
