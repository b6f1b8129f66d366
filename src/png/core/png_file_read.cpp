// PNG files opened for the reader: regular files only, read whole when small, else streamed.
#include "png/core/png_decode.h"

#include "png/core/read_up_to.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Decides how a PNG file reaches the decoder, and fills in the diagnosis where no decoding starts.
// ReadPngFileAt checks, opens and stamps a named file and passes it to ReadPngFd, which rewinds it
// and picks by WholeReadLimit between one buffer for ReadPngBytes and ReadPngStream. The Decode
// functions wrap this path with a keep limit; pixels they give belong to the caller until
// ReleaseDecodedImage.
bool ReadWholeFile(int fd, size_t size, const PngReadRequest& request, DecodedImage& image)
{
    unsigned char* data = static_cast<unsigned char*>(malloc(size));
    if (!data) {
        if (request.Diagnosis)
            *request.Diagnosis = PngDiagnosis{PngVerdict::Damaged, 0, 0, "out of memory"};
        return false;
    }
    ssize_t got = ReadUpTo(fd, data, size);
    // A read error gives -1, passed on as zero bytes; a file that shrank since its size was taken
    // is decoded from the bytes really read.
    bool decoded = ReadPngBytes(data, got > 0 ? static_cast<size_t>(got) : 0, request, image);
    free(data);
    return decoded;
}

void NoFile(const PngReadRequest& request)
{
    if (request.Diagnosis)
        *request.Diagnosis = PngDiagnosis{};
}

} // namespace

// Follows the same rule as ReadPngFd, so the two must change together: a file of 1048576 bytes
// counts in full, one byte more counts as the 65536 of the stream buffer.
size_t PngReadBufferBytes(off_t fileSize)
{
    return fileSize > 0 && static_cast<size_t>(fileSize) <= WholeReadLimit ? static_cast<size_t>(fileSize)
                                                                           : StreamBufferSize;
}

bool ReadPngFd(int fd, off_t size, const PngReadRequest& request, DecodedImage& image)
{
    image = DecodedImage{};
    // Sizes of zero or less stop here, since the cast below would turn a negative one into a huge
    // size_t. The seek fails on a descriptor that cannot be rewound, such as a pipe.
    if (size <= 0 || lseek(fd, 0, SEEK_SET) != 0) {
        NoFile(request);
        return false;
    }
    if (static_cast<size_t>(size) <= WholeReadLimit)
        return ReadWholeFile(fd, static_cast<size_t>(size), request, image);
    return ReadPngStream(fd, request, image);
}

bool ReadPngFileAt(int folderFd, const std::string& name, const PngReadRequest& request,
                   DecodedImage& image, FileStamp& stamp)
{
    image = DecodedImage{};
    stamp = FileStamp{};
    // Set first, so that the early returns below leave NotPng instead of whatever the caller's
    // diagnosis held before.
    NoFile(request);
    // The type is checked before the open, so a fifo, a socket or a device is never opened;
    // O_NONBLOCK and O_NOCTTY only guard the moment in which the name could be swapped.
    struct stat looked;
    if (fstatat(folderFd, name.c_str(), &looked, 0) != 0 || !S_ISREG(looked.st_mode) || looked.st_size <= 0)
        return false;
    int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat opened;
    bool decoded = false;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == looked.st_dev &&
        opened.st_ino == looked.st_ino) {
        // Taken from the open descriptor and left filled even when the file has changed or does
        // not decode, so the caller still learns which file was met.
        stamp = StampOfStatus(opened);
        if (!request.ExpectedStamp || SameFileContents(stamp, *request.ExpectedStamp))
            decoded = ReadPngFd(fd, opened.st_size, request, image);
        else if (request.Diagnosis)
            *request.Diagnosis = PngDiagnosis{PngVerdict::Damaged, 0, 0, "changed since it was read"};
    }
    close(fd);
    return decoded;
}

bool DecodePngFileAt(int folderFd, const std::string& name, DecodedImage& image,
                     FileStamp& stamp, size_t keepLimit)
{
    PngReadRequest request;
    request.KeepLimit = keepLimit;
    return ReadPngFileAt(folderFd, name, request, image, stamp);
}

bool DecodePngFile(const std::string& path, DecodedImage& image, size_t keepLimit)
{
    FileStamp stamp;
    return DecodePngFileAt(AT_FDCWD, path, image, stamp, keepLimit);
}

void ReleaseDecodedImage(DecodedImage& image)
{
    free(image.Pixels);
    // The reset also nulls Pixels, so releasing the same image twice frees null, which does
    // nothing.
    image = DecodedImage{};
}
