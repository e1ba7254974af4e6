// Which files of a git work tree a run leaves out: those that git ignores
// (its own rules: .gitignore at every level, .git/info/exclude, the user's
// excludes file, negations), or, in the tracked mode, those that git does not
// track. The rules are git's, applied by libgit2.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct git_repository;
struct git_index;

namespace kestrum {

class GitFilter {
public:
    enum class Mode {
        Ignored, // leave out what git ignores
        Tracked, // keep only what git tracks
    };

    explicit GitFilter(Mode mode);
    ~GitFilter();
    GitFilter(const GitFilter&) = delete;
    GitFilter& operator=(const GitFilter&) = delete;

    // True when the file at the absolute path `path` is to be left out. A
    // file outside every git work tree is never left out by the ignore rules,
    // and always left out in the tracked mode (git tracks nothing there).
    bool excluded(const std::string& path);

    // True when nothing below the folder `dir` (absolute, as reached, with or
    // without a final '/') is to be measured, so a walk need not enter it: in
    // the ignored mode a folder git ignores that holds no tracked file, in the
    // tracked mode a folder of a work tree that holds no tracked file. A
    // folder in no work tree is entered: it may hold repositories.
    bool folderExcluded(const std::string& dir);

    // The walk has listed the folder `dir` (absolute, as reached, with or
    // without a final '/'), which holds a ".git" entry or not. True when
    // nothing below it is to be measured, as for folderExcluded.
    bool folderListed(const std::string& dir, bool holdsGit);

    // True when git ignores the folder `dir` itself (absolute, as reached).
    bool folderIgnored(const std::string& dir);

    Mode mode() const { return mode_; }

    // The work tree of the repository that holds the absolute directory
    // `dir`, with a final '/', or empty when there is none.
    std::string workTreeOf(const std::string& dir);

    // Whether libgit2 was started: only once a folder lies below a ".git".
    bool gitStarted() const { return gitStarted_; }

private:
    struct Repository;
    struct Folder {
        Repository* repository = nullptr; // null: in no work tree
        std::string relative;             // the folder's path inside the work tree, '/' ended
        int ignored = -1;                 // the folder itself is ignored: -1 not asked yet

        bool isIgnored();
    };

    Folder& folderOf(std::string_view dir);
    bool waitsForListing(std::string_view dir) const; // dir without a final '/'
    bool excludedFolder(Folder& folder) const;
    Folder& folderReached(const std::string& dir); // a final '/' or not
    Repository* repositoryFor(const std::string& realDir);

    Mode mode_;
    bool gitStarted_ = false; // libgit2 is started, once a work tree may be found
    std::map<std::string, std::unique_ptr<Repository>> repositories_; // by work tree
    // Looked up by a view of a path, without making a string of it.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const {
            return std::hash<std::string_view>{}(path);
        }
    };
    // By directory as reached: a walk asks after every folder it enters and
    // its parent, so a hashed table rather than a tree of long paths that
    // share their beginnings.
    std::unordered_map<std::string, Folder, PathHash, std::equal_to<>> folders_;
    std::string lastFolderPath_;   // the folder of the file asked about last
    Folder* lastFolder_ = nullptr; // its entry (entries of the table stay where they are)
};

} // namespace kestrum
