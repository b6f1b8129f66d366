// What the drawing workers and the process that asks them say to each other, through a socket.
#include "svg/core/draw_protocol.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

bool ReadWhole(int fd, void* data, size_t size)
{
    char* at = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = read(fd, at, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteWhole(int fd, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t put = write(fd, at, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool AnswerHeadHolds(const DrawAnswerHead& head, const DrawRequestHead& request)
{
    if (head.Outcome < static_cast<int32_t>(DrawOutcome::Drawn) ||
        head.Outcome > static_cast<int32_t>(DrawOutcome::NotDrawn) || head.ReasonSize > MaxReasonSize)
        return false;
    if (head.DrawnWidth < 0 || head.DrawnHeight < 0 || head.DrawnWidth > MaxDrawSide ||
        head.DrawnHeight > MaxDrawSide)
        return false;
    if (request.Width > 0 && (head.DrawnWidth != request.Width || head.DrawnHeight != request.Height) &&
        head.Outcome == static_cast<int32_t>(DrawOutcome::Drawn))
        return false;
    uint64_t pixels = static_cast<uint64_t>(head.DrawnWidth) * static_cast<uint64_t>(head.DrawnHeight) * 4;
    bool wantsPixels = request.WantPixels && head.Outcome == static_cast<int32_t>(DrawOutcome::Drawn);
    return head.PixelSize == (wantsPixels ? pixels : 0);
}

void ReadStatusMemory(const char* status, long& ownPeakKiB, long& sharedKiB)
{
    long peak = 0, file = 0, shmem = 0;
    for (const char* line = status; line && *line;) {
        sscanf(line, "VmHWM: %ld", &peak);
        sscanf(line, "RssFile: %ld", &file);
        sscanf(line, "RssShmem: %ld", &shmem);
        line = strchr(line, '\n');
        line = line ? line + 1 : nullptr;
    }
    sharedKiB = file + shmem;
    ownPeakKiB = peak > sharedKiB ? peak - sharedKiB : 0;
}
