// A temporary folder tree for a test: files, links, fifos; removed when it goes.
#include "temp_tree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Makes the folders that end at a slash, outermost first; what follows the last slash is not made.
// "/r/a/b.png" gives /r and /r/a. Folders that already exist make mkdir fail, which is ignored.
void MakeParents(const std::string& path)
{
    // The search starts at 1, so the leading slash of an absolute path does not yield an empty
    // name.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
}

// Removes name below the open folder parentFd, relative to it all the way down, so trees
// deeper than PATH_MAX go too; locked folders are opened up first.
void RemoveBelow(int parentFd, const char* name)
{
    struct stat st;
    // A link is looked at as itself, so a link to a folder is unlinked below and the folder it
    // points to keeps its content.
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        unlinkat(parentFd, name, 0);
        return;
    }
    // Listing a folder needs read and search permission, and removing its children needs write
    // permission.
    fchmodat(parentFd, name, 0755, 0);
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // The names are collected first, so no entry vanishes while the folder is being read, and
        // the stream is closed before going deeper.
        std::vector<std::string> names;
        // closedir also closes the descriptor given to fdopendir; the dup keeps fd open for the
        // children.
        if (DIR* dir = fdopendir(dup(fd))) {
            while (const dirent* entry = readdir(dir))
                if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            closedir(dir);
        }
        for (const std::string& child : names)
            RemoveBelow(fd, child.c_str());
        close(fd);
    }
    // This succeeds once the folder is empty, so it comes after the children.
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

// The write callback for libpng: its io pointer is the string handed to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

} // namespace

TempTree::TempTree()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/glimmer-test-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, zero-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    Root = std::string(mkdtemp(name.data())) + "/";
}

TempTree::~TempTree()
{
    RemoveBelow(AT_FDCWD, Root.c_str());
}

void TempTree::File(const std::string& path, const std::string& content)
{
    MakeParents(Root + path);
    // The unnamed stream is destroyed at the end of the statement, so the content is on file when
    // File returns.
    std::ofstream(Root + path, std::ios::binary) << content;
}

void TempTree::Folder(const std::string& path)
{
    // The added slash makes MakeParents create the last name too.
    MakeParents(Root + path + "/");
}

// The target is stored as given: a relative one counts from the link's own folder and need not
// exist.
void TempTree::Link(const std::string& path, const std::string& target)
{
    MakeParents(Root + path);
    if (symlink(target.c_str(), (Root + path).c_str()) != 0)
        perror("symlink");
}

void TempTree::Fifo(const std::string& path)
{
    MakeParents(Root + path);
    mkfifo((Root + path).c_str(), 0644);
}

// A source that cannot be opened reads as no bytes and leaves an empty file.
void TempTree::CopyFrom(const std::string& path, const std::string& source)
{
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    File(path, bytes);
}

// Chain("a", 2, "d") returns Root + "a/d/d/"; with 0 levels it returns the folder path itself.
std::string TempTree::Chain(const std::string& path, int levels, const std::string& folderName,
                           const std::string& fileName, const std::string& content)
{
    Folder(path);
    int fd = open((Root + path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string deepest = Root + path + "/";
    for (int i = 0; i < levels && fd >= 0; ++i) {
        mkdirat(fd, folderName.c_str(), 0755);
        int next = openat(fd, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The parent is closed once its child is open, so long chains do not use up descriptors.
        close(fd);
        fd = next;
        deepest += folderName + "/";
        if (fd >= 0 && !fileName.empty()) {
            int file = openat(fd, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (file >= 0 && write(file, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
                perror("write");
            if (file >= 0)
                close(file);
        }
    }
    if (fd >= 0)
        close(fd);
    return deepest;
}

std::string MakePng(int width, int height)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red holds the column and green the row, both wrapping at 256.
            png_byte* pixel = &row[static_cast<size_t>(x) * 4];
            pixel[0] = static_cast<png_byte>(x);
            pixel[1] = static_cast<png_byte>(y);
            pixel[2] = 128;
            pixel[3] = 255;
        }
        png_write_row(png, row.data());
    }
    // Writes the closing chunk; bytes is not a whole PNG before this.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::string MakeCheckerPng(int side, int shade, int level)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendBytes, nullptr);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Eight pixels share a byte, rounded up: side 10 takes 2 bytes. 0xAA starts with a white
    // pixel, 0x55 with a black one, and the lowest bit of shade chooses.
    std::vector<png_byte> even(static_cast<size_t>(side + 7) / 8, shade & 1 ? 0x55 : 0xAA);
    std::vector<png_byte> odd(even.size(), shade & 1 ? 0xAA : 0x55);
    for (int y = 0; y < side; ++y)
        png_write_row(png, (y % 2 ? odd : even).data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Needs four bytes from at on. The unsigned cast keeps bytes from 0x80 up from being sign-extended
// into the higher ones.
uint32_t BigEndian(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void PutBigEndian(std::string& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

size_t FindChunk(const std::string& png, const char* type)
{
    // The first chunk follows the 8-byte signature. A chunk takes 12 bytes (length, type, CRC)
    // beside its data: IHDR with 13 starts at 8, the next at 33.
    for (size_t at = 8; at + 8 <= png.size(); at += 12 + BigEndian(png, at))
        if (png.compare(at + 4, 4, type) == 0)
            return at;
    return std::string::npos;
}

void FixCrc(std::string& png, size_t at)
{
    uint32_t length = BigEndian(png, at);
    // A chunk's CRC covers its type and data but not its length field.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
    PutBigEndian(png, at + 8 + length, static_cast<uint32_t>(crc));
}

std::string WithHeaderSize(std::string png, uint32_t width, uint32_t height)
{
    // IHDR starts at 8, so its data starts at 16: the width, then the height.
    PutBigEndian(png, 16, width);
    PutBigEndian(png, 20, height);
    FixCrc(png, 8);
    return png;
}

std::string WithIdatCrcWrong(std::string png)
{
    size_t idat = FindChunk(png, "IDAT");
    // Flips one bit of the CRC's first byte; the length and the pixel data stay as they were.
    png[idat + 8 + BigEndian(png, idat)] ^= 1;
    return png;
}

// Reads pairs of a name and a number until rchar; 0 if the file cannot be read. Reading it counts
// towards the next call.
unsigned long long BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string field;
    unsigned long long value = 0;
    while (io >> field >> value)
        if (field == "rchar:")
            return value;
    return 0;
}
