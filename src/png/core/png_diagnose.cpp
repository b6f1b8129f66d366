// Why a PNG file gives no picture: the reader's own verdict and reason, pixels not kept.
#include "png/core/png_diagnose.h"

#include <fcntl.h>

namespace {

// Asks the PNG reader only for its verdict: the entry points hand bytes, a descriptor or a name to
// the matching read with the request built here, then drop the image. The request points at the
// caller's diagnosis, which must outlive the read.
PngReadRequest DiagnosisRequest(PngDiagnosis& diagnosis)
{
    PngReadRequest request;
    // With a limit of 0 any picture's pixels are over it, so Pixels comes back null and the local
    // images below need no ReleaseDecodedImage.
    request.KeepLimit = 0;
    request.Diagnosis = &diagnosis;
    return request;
}

} // namespace

void DiagnosePngBytes(const unsigned char* data, size_t size, PngDiagnosis& diagnosis)
{
    DecodedImage image;
    ReadPngBytes(data, size, DiagnosisRequest(diagnosis), image);
}

void DiagnosePngFd(int fd, off_t size, PngDiagnosis& diagnosis)
{
    DecodedImage image;
    ReadPngFd(fd, size, DiagnosisRequest(diagnosis), image);
}

void DiagnosePngFileAt(int folderFd, const std::string& name, PngDiagnosis& diagnosis)
{
    DecodedImage image;
    FileStamp stamp;
    ReadPngFileAt(folderFd, name, DiagnosisRequest(diagnosis), image, stamp);
}

void DiagnosePngFile(const std::string& path, PngDiagnosis& diagnosis)
{
    DiagnosePngFileAt(AT_FDCWD, path, diagnosis);
}
