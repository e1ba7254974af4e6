/*
 * Decides whether a file or folder below a source is left out, by comparing its relative path,
 * split into folder names at "/", against folder runs and globs stored the same way. addFolder and
 * addGlob fill the two lists before any query. folderExcluded checks only the folder runs.
 * fileExcluded checks the runs against the folders on the file's way, then each glob against the
 * whole path. Glob matching walks glob and path parts together, and "**" tries every later
 * starting part by recursion.
 */
#include "cli/exclusions.h"

#include <fnmatch.h>

namespace kestrum {

namespace {

// The non-empty parts of a path between its "/".
std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The loop runs one step past the last "/" so the final part is taken; repeated and trailing
    // separators give empty parts, which are dropped: "a//b/" gives a and b, and an empty path
    // gives none.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
            parts.emplace_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return parts;
}

// True when `run` stands as consecutive parts anywhere in `parts`, within
// the first `limit` of them.
bool containsRun(const std::vector<std::string>& parts, std::size_t limit,
                 const std::vector<std::string>& run) {
    if (run.empty() || run.size() > limit) {
        return false;
    }
    for (std::size_t start = 0; start + run.size() <= limit; ++start) {
        bool all = true;
        for (std::size_t k = 0; all && k < run.size(); ++k) {
            all = parts[start + k] == run[k];
        }
        if (all) {
            return true;
        }
    }
    return false;
}

bool matchFrom(const std::vector<std::string>& glob, std::size_t g,
               const std::vector<std::string>& path, std::size_t p) {
    while (g < glob.size()) {
        if (glob[g] == "**") {
            // Any number of parts, none included; a run of "**" is one.
            while (g < glob.size() && glob[g] == "**") {
                ++g;
            }
            if (g == glob.size()) {
                return true;
            }
            // Otherwise each later part is tried as the start of the rest: for ["**", "*.h"] and
            // "a/b/x.h", starts 0 and 1 fail and start 2 matches.
            for (std::size_t q = p; q < path.size(); ++q) {
                if (matchFrom(glob, g, path, q)) {
                    return true;
                }
            }
            return false;
        }
        if (p == path.size() || fnmatch(glob[g].c_str(), path[p].c_str(), FNM_PATHNAME) != 0) {
            return false;
        }
        ++g;
        ++p;
    }
    // The glob is used up, so the match holds only if the path is used up too.
    return p == path.size();
}

} // namespace

bool globMatches(const std::vector<std::string>& glob, const std::vector<std::string>& path) {
    return matchFrom(glob, 0, path, 0);
}

void Exclusions::addFolder(std::string_view folder) {
    std::vector<std::string> run = split(folder);
    if (!run.empty()) {
        folders_.push_back(std::move(run));
    }
}

void Exclusions::addGlob(std::string_view glob) {
    std::vector<std::string> parts = split(glob);
    if (parts.empty()) {
        return;
    }
    // The raw text decides, not its parts: "*.pb.cc" becomes ["**", "*.pb.cc"] and matches at any
    // depth.
    if (glob.find('/') == std::string_view::npos) {
        parts.insert(parts.begin(), "**");
    }
    globs_.push_back(std::move(parts));
}

bool Exclusions::folderExcluded(std::string_view relative) const {
    if (folders_.empty()) {
        return false;
    }
    const std::vector<std::string> parts = split(relative);
    for (const auto& run : folders_) {
        if (containsRun(parts, parts.size(), run)) {
            return true;
        }
    }
    return false;
}

bool Exclusions::fileExcluded(std::string_view relative) const {
    if (empty()) {
        return false;
    }
    const std::vector<std::string> parts = split(relative);
    // Keeps the size - 1 below from wrapping on an empty path.
    if (parts.empty()) {
        return false;
    }
    // The last part is the file's own name, so the runs skip it: a top-level file named build is
    // not left out by the folder build, while build/x.c is.
    for (const auto& run : folders_) {
        if (containsRun(parts, parts.size() - 1, run)) {
            return true;
        }
    }
    for (const auto& glob : globs_) {
        if (globMatches(glob, parts)) {
            return true;
        }
    }
    return false;
}

} // namespace kestrum
