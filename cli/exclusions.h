// Folders and files a run leaves out by name: --exclude-dir and --exclude.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrum {

class Exclusions {
public:
    // A folder to leave out wherever it stands below a source: a name
    // ("build") matches any folder of that name; a path ("src/gen") matches
    // that run of folders anywhere below the source. Final separators are
    // ignored.
    void addFolder(std::string_view folder);

    // A glob on the path of a file relative to its source: "*", "?" and
    // "[...]" as fnmatch has them, never crossing a "/"; "**" crosses any
    // number of folders ("**/gen/*.c", "src/**/*.h"). A glob without a "/"
    // is matched against the file name alone, at any depth ("*.pb.cc").
    void addGlob(std::string_view glob);

    bool empty() const { return folders_.empty() && globs_.empty(); }

    // True when the folder whose path relative to its source is `relative`
    // ("a/b/", separator-ended; empty for the source itself) is left out.
    bool folderExcluded(std::string_view relative) const;

    // True when the file whose path relative to its source is `relative` is
    // left out, by a folder on its way or by a glob.
    bool fileExcluded(std::string_view relative) const;

private:
    std::vector<std::vector<std::string>> folders_; // each a run of folder names
    std::vector<std::vector<std::string>> globs_;   // each split at "/"
};

// Matches a path split at "/" against a glob split at "/", "**" standing for
// any number of folders.
bool globMatches(const std::vector<std::string>& glob, const std::vector<std::string>& path);

} // namespace kestrum
