// Link targets: the file a link names, its own text, and the file part the search looks for.
#include "scan/core/link_target.h"

#include "scan/core/paths.h"

#include <fcntl.h>
#include <unistd.h>
#include <vector>

// Handles link targets as text: the bytes a link holds, the path they lead to and the last part of
// a path. Only ReadLinkTextAt asks the file system; ResolveLinkTarget works on the names alone.
std::string FilePartOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolveLinkTarget(const std::string& linkFolder, const std::string& target)
{
    // A link in /a/b with the target ../c/./d joins to /a/b/../c/./d and comes out as /a/c/d.
    std::string joined = (!target.empty() && target[0] == '/') ? target : linkFolder + "/" + target;
    std::vector<std::string> parts;
    for (const std::string& part : PathNames(joined)) {
        if (part == "..") {
            // At the root there is nothing left to drop, so /../x gives /x.
            if (!parts.empty())
                parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
    }
    std::string path;
    for (const std::string& part : parts)
        path += "/" + part;
    return path.empty() ? "/" : path;
}

std::string ReadLinkTextAt(int folderFd, const std::string& name, size_t sizeGuess)
{
    std::string text(sizeGuess + 1, '\0');
    for (;;) {
        ssize_t length = readlinkat(folderFd, name.c_str(), &text[0], text.size());
        if (length < 0)
            return std::string();
        // readlinkat cuts a long text without an error, so only a count below the buffer size
        // proves it whole. From a guess of 0 the buffer grows 1, 2, 4, and a target of 3 bytes is
        // returned at 4.
        if (static_cast<size_t>(length) < text.size()) {
            text.resize(static_cast<size_t>(length));
            return text;
        }
        text.resize(text.size() * 2);
    }
}
