// Reading a file in blocks of a known size.
#include "png/core/read_up_to.h"

#include <cerrno>
#include <unistd.h>

namespace {

// readAt(bytes, count, done) reads up to count bytes into bytes, done of them read before.
template <typename ReadAt>
ssize_t ReadWhole(void* buffer, size_t size, ReadAt readAt)
{
    char* bytes = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < size) {
        ssize_t part = readAt(bytes + got, size - got, got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part < 0)
            return -1;
        if (part == 0)
            break;
        got += static_cast<size_t>(part);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

ssize_t ReadUpTo(int fd, void* buffer, size_t size)
{
    return ReadWhole(buffer, size, [fd](char* bytes, size_t count, size_t) { return read(fd, bytes, count); });
}

ssize_t ReadUpToAt(int fd, void* buffer, size_t size, off_t offset)
{
    return ReadWhole(buffer, size, [fd, offset](char* bytes, size_t count, size_t done) {
        return pread(fd, bytes, count, offset + static_cast<off_t>(done));
    });
}
