// Asks Qt 5 or Qt 6 which file it draws for a themed icon: glimmer_qtN_lookup FOLDER THEME SCALE
// reads lines "SIZE NAME" and prints one line each, the path of the picture file Qt opens to
// draw the icon at SIZE × SCALE, or an empty line. FOLDER is the search path, its folders joined
// by ':', in the order they are searched for themes.
// QIcon does not say which file it chose, so the probe watches the files it opens. With "has"
// for SCALE, each line is "yes" or empty, as QIcon::hasThemeIcon answers for NAME.
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPixmapCache>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <iostream>
#include <string>

namespace {

bool Watching = false;
std::string Opened;

bool IsPictureName(const char* path)
{
    const char* dot = strrchr(path, '.');
    return dot && (!strcmp(dot, ".png") || !strcmp(dot, ".svg") || !strcmp(dot, ".svgz") || !strcmp(dot, ".xpm"));
}

void Note(const char* path)
{
    if (Watching && path && IsPictureName(path))
        Opened = path;
}

template <typename Open>
Open Next(const char* name)
{
    return reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Qt opens files through these; the probe's own definitions come first for every library
extern "C" {
int open(const char* path, int flags, ...)
{
    va_list list;
    va_start(list, flags);
    mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(list, int)) : 0;
    va_end(list);
    Note(path);
    static auto next = Next<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    va_list list;
    va_start(list, flags);
    mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(list, int)) : 0;
    va_end(list);
    Note(path);
    static auto next = Next<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}
int openat(int folder, const char* path, int flags, ...)
{
    va_list list;
    va_start(list, flags);
    mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(list, int)) : 0;
    va_end(list);
    Note(path);
    static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    return next(folder, path, flags, mode);
}
int openat64(int folder, const char* path, int flags, ...)
{
    va_list list;
    va_start(list, flags);
    mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(list, int)) : 0;
    va_end(list);
    Note(path);
    static auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
    return next(folder, path, flags, mode);
}
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER THEME SCALE < lines of SIZE NAME\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bool has = std::strcmp(argv[3], "has") == 0;
    int scale = has ? 1 : std::atoi(argv[3]);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 draws icons at the screen's scale only with high-DPI pixmaps on
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
    int fakeArgc = 1;
    QGuiApplication app(fakeArgc, argv);
    QIcon::setThemeSearchPaths(QString::fromLocal8Bit(argv[1]).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    QString theme = QString::fromLocal8Bit(argv[2]);
    std::string line;
    while (std::getline(std::cin, line)) {
        size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        int size = std::atoi(line.substr(0, space).c_str());
        // Qt keeps icons by name and pictures by file; both are forgotten so that every
        // line opens the file it draws
        QPixmapCache::clear();
        QIcon::setThemeName(QString());
        QIcon::setThemeName(theme);
        if (has) {
            std::cout << (QIcon::hasThemeIcon(QString::fromLocal8Bit(line.substr(space + 1).c_str())) ? "yes" : "")
                      << std::endl;
            continue;
        }
        QIcon icon = QIcon::fromTheme(QString::fromLocal8Bit(line.substr(space + 1).c_str()));
        Opened.clear();
        Watching = true;
        if (!icon.isNull())
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
            icon.pixmap(QSize(size, size));
#else
            icon.pixmap(QSize(size, size), scale);
#endif
        Watching = false;
        std::cout << Opened << std::endl;
    }
    return 0;
}
