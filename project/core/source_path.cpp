/*
 * Gives the separator test for directory sources, the one absolute-path builder and the
 * current-directory lookup. absolutePath joins the path to its base, splits the text at each
 * separator and rebuilds it part by part.
 */
#include "project/core/source_path.h"

#include <cstdlib>
#include <memory>

namespace kestrum {

bool isDirectorySource(std::string_view path) {
    return !path.empty() && path.back() == kSeparator;
}

// Example: "a/./b/../c/" against "/home" gives "/home/a/b/../c/" with Keep and "/home/a/c/" with
// Fold.
std::string absolutePath(std::string_view path, std::string_view base, ParentParts parents) {
    std::string joined;
    if (!path.empty() && path.front() == kSeparator) {
        joined = path;
    } else {
        joined.reserve(base.size() + 1 + path.size());
        joined.append(base).append(1, kSeparator).append(path);
    }
    std::string out;
    out.reserve(joined.size());
    std::size_t i = 0;
    while (i < joined.size()) {
        std::size_t j = joined.find(kSeparator, i);
        if (j == std::string::npos)
            j = joined.size();
        const std::string_view part(joined.data() + i, j - i);
        i = j + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == ".." && parents == ParentParts::Fold) {
            // Above the root is the root itself.
            out.resize(out.empty() ? 0 : out.rfind(kSeparator));
            continue;
        }
        out += kSeparator;
        out += part;
    }
    // Every part was dropped, as for "/", "/." or "/.." folded.
    if (out.empty())
        return std::string(1, kSeparator);
    // The final separator is judged on the joined text, because empty, "." and folded ".." parts
    // left no trace in out.
    const std::string_view text(joined);
    if (text.back() == kSeparator || text.ends_with("/.") ||
        (parents == ParentParts::Fold && text.ends_with("/..")))
        out += kSeparator;
    return out;
}

std::string currentDirectory(const FileSystem& fs) {
    // With no buffer, getcwd allocates one of the size the path needs.
    const std::unique_ptr<char, decltype(&std::free)> cwd(fs.getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

} // namespace kestrum
