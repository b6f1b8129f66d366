// Reading a file in blocks of a known size.
#include "png/core/read_up_to.h"

#include <cerrno>
#include <unistd.h>

ssize_t ReadUpTo(int fd, void* buffer, size_t size)
{
    char* bytes = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < size) {
        ssize_t part = read(fd, bytes + got, size - got);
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
