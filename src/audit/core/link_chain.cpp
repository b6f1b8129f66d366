// The file a link finally leads to, named as a reader of the link would write it.
#include "audit/core/link_chain.h"

#include "scan/core/link_target.h"
#include "scan/core/paths.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// As many links as the kernel follows in one path.
constexpr int LinkChainLimit = 40;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string RelativeTo(const std::string& folder, const std::string& target)
{
    std::vector<std::string> from = PathNames(folder), to = PathNames(target);
    size_t common = 0;
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    std::string relative;
    for (size_t i = common; i < from.size(); ++i)
        relative += "../";
    for (size_t i = common; i < to.size(); ++i)
        relative += to[i] + (i + 1 < to.size() ? "/" : "");
    return relative;
}

} // namespace

std::string FinalLinkTarget(const std::string& linkFolder, const std::string& text)
{
    std::string target = ResolveLinkTarget(linkFolder, text);
    char next[PATH_MAX];
    for (int i = 0; i < LinkChainLimit; ++i) {
        ssize_t length = readlink(target.c_str(), next, sizeof next);
        if (length < 0 || static_cast<size_t>(length) >= sizeof next)
            break;
        target = ResolveLinkTarget(FolderOf(target), std::string(next, static_cast<size_t>(length)));
    }
    if (!text.empty() && text[0] == '/')
        return target;
    return RelativeTo(linkFolder, target);
}
