#include "cli/git_filter.h"

#include <git2.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "cli/git_index.h"
#include "run/core/input_file.h"

namespace kestrum {

namespace {

// The largest index file read here; libgit2 reads a larger one.
constexpr std::size_t kIndexFileLimit = std::size_t{1} << 30;

} // namespace

struct GitFilter::Repository {
    git_repository* repo = nullptr;
    IndexPaths paths;           // the index as read from its file, when the reader takes it
    bool ownIndex = false;      // `paths` holds the index
    git_index* index = nullptr; // else libgit2's; null when it cannot be read: nothing is tracked
    std::string workTree;       // with a final '/'

    ~Repository() {
        git_index_free(index);
        git_repository_free(repo);
    }

    // Reads the index from its file where this reader can, a split index
    // included (libgit2 refuses one, and nothing would count as tracked);
    // libgit2 reads anything else. Paths are compared without case where
    // git compares them so (core.ignorecase).
    void readIndex() {
        bool ignoreCase = false;
        git_config* config = nullptr;
        if (git_repository_config_snapshot(&config, repo) == 0) {
            int value = 0;
            ignoreCase = git_config_get_bool(&value, config, "core.ignorecase") == 0 && value != 0;
            git_config_free(config);
        }
        // The index and a split index's shared part lie in the repository's
        // folder (a linked work tree's own one).
        const std::string folder = git_repository_path(repo);
        const auto read = [&folder](const std::string& name, std::string& bytes) {
            std::string error;
            return readInputFile(folder + name, kIndexFileLimit, bytes, error);
        };
        std::string bytes;
        if (read("index", bytes) && paths.parse(std::move(bytes), read, ignoreCase)) {
            ownIndex = true;
            return;
        }
        if (git_repository_index(&index, repo) != 0)
            index = nullptr;
    }

    bool tracked(const std::string& relative) const {
        if (ownIndex)
            return paths.tracks(relative);
        return index != nullptr && git_index_get_bypath(index, relative.c_str(), 0) != nullptr;
    }

    // True when the index holds a file below the folder `relative` ('/'
    // ended; empty for the work tree itself).
    bool tracksBelow(const std::string& relative) const {
        if (ownIndex)
            return paths.holdsBelow(relative);
        std::size_t at = 0;
        return index != nullptr && git_index_find_prefix(&at, index, relative.c_str()) == 0;
    }

    bool ignored(const std::string& relative) const {
        int ignored = 0;
        return git_ignore_path_is_ignored(&ignored, repo, relative.c_str()) == 0 && ignored != 0;
    }
};

GitFilter::GitFilter(Mode mode) : mode_(mode) {}

GitFilter::~GitFilter() {
    folders_.clear();
    repositories_.clear();
    if (gitStarted_)
        git_libgit2_shutdown();
}

namespace {

// A folder as reached, without its final '/' (the root keeps its own).
std::string_view withoutFinalSlash(std::string_view dir) {
    return dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
}

std::string_view parentOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos || slash == 0 ? std::string_view("/")
                                                         : path.substr(0, slash);
}

std::string realDirectory(const std::string& dir) {
    char buffer[PATH_MAX];
    if (realpath(dir.c_str(), buffer) == nullptr) {
        return dir;
    }
    return buffer;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether the directory or one above it holds a ".git" (a folder, or the
// file a linked work tree has): a work tree can only be found from there.
bool gitEntryAtOrAbove(std::string dir) {
    for (;;) {
        if (::access((dir == "/" ? dir + ".git" : dir + "/.git").c_str(), F_OK) == 0)
            return true;
        if (dir == "/" || dir.empty())
            return false;
        dir = std::string(parentOf(dir));
    }
}

} // namespace

GitFilter::Repository* GitFilter::repositoryFor(const std::string& realDir) {
    // A folder below a work tree already open belongs to it (the longest one,
    // for a work tree inside another); otherwise ask git where its work tree is.
    const std::string withSlash = realDir == "/" ? realDir : realDir + '/';
    Repository* best = nullptr;
    for (auto& [tree, repository] : repositories_) {
        if (startsWith(withSlash, tree) &&
            (best == nullptr || tree.size() > best->workTree.size())) {
            best = repository.get();
        }
    }
    if (best != nullptr) {
        return best;
    }
    // Starting libgit2 reads the system's certificates, which costs more
    // than measuring a small tree: a tree in no work tree never starts it.
    if (!gitEntryAtOrAbove(realDir)) {
        return nullptr;
    }
    if (!gitStarted_) {
        git_libgit2_init();
        gitStarted_ = true;
    }
    git_repository* repo = nullptr;
    if (git_repository_open_ext(&repo, realDir.c_str(), 0, nullptr) != 0) {
        return nullptr;
    }
    const char* workdir = git_repository_workdir(repo);
    if (workdir == nullptr) { // a bare repository has no work tree
        git_repository_free(repo);
        return nullptr;
    }
    auto repository = std::make_unique<Repository>();
    repository->repo = repo;
    repository->workTree = workdir;
    repository->readIndex();
    Repository* result = repository.get();
    repositories_[repository->workTree] = std::move(repository);
    return result;
}

GitFilter::Folder& GitFilter::folderOf(std::string_view dir) {
    auto found = folders_.find(dir);
    if (found != folders_.end()) {
        return found->second;
    }
    Folder folder;
    // A folder below one that lies in no work tree lies in none either,
    // unless it holds a repository of its own: one look for ".git" instead
    // of a search up the whole path.
    const auto parent = folders_.find(parentOf(dir));
    if (parent != folders_.end() && parent->second.repository == nullptr &&
        ::access((std::string(dir) + "/.git").c_str(), F_OK) != 0) {
        return folders_.emplace(dir, std::move(folder)).first->second;
    }
    const std::string real = realDirectory(std::string(dir));
    folder.repository = repositoryFor(real);
    if (folder.repository != nullptr) {
        const std::string withSlash = real + '/';
        folder.relative = withSlash.substr(folder.repository->workTree.size());
    }
    return folders_.emplace(dir, std::move(folder)).first->second;
}

std::string GitFilter::workTreeOf(const std::string& dir) {
    const Folder& folder = folderOf(dir);
    return folder.repository != nullptr ? folder.repository->workTree : std::string();
}

GitFilter::Folder& GitFilter::folderReached(const std::string& dir) {
    return folderOf(withoutFinalSlash(dir));
}

bool GitFilter::Folder::isIgnored() {
    if (ignored < 0) {
        ignored = repository != nullptr && !relative.empty() && repository->ignored(relative);
    }
    return ignored != 0;
}

bool GitFilter::folderIgnored(const std::string& dir) {
    return folderReached(dir).isIgnored();
}

bool GitFilter::excludedFolder(Folder& folder) const {
    // A folder in no work tree may still hold repositories further down:
    // the walk goes on, and its own files are left out one by one in the
    // tracked mode.
    if (folder.repository == nullptr) {
        return false;
    }
    if (folder.repository->tracksBelow(folder.relative)) {
        return false;
    }
    return mode_ == Mode::Tracked || folder.isIgnored();
}

// A folder below one that lies in no work tree is left out only when it
// holds a repository of its own whose rules leave it out: the walk's listing
// of it tells whether it holds a ".git", so the decision waits for the
// listing instead of a look of its own for every folder.
bool GitFilter::waitsForListing(std::string_view dir) const {
    if (folders_.find(dir) != folders_.end()) {
        return false;
    }
    const auto parent = folders_.find(parentOf(dir));
    return parent != folders_.end() && parent->second.repository == nullptr;
}

bool GitFilter::folderExcluded(const std::string& dir) {
    const std::string_view folder = withoutFinalSlash(dir);
    if (waitsForListing(folder)) {
        return false;
    }
    return excludedFolder(folderOf(folder));
}

bool GitFilter::folderListed(const std::string& dir, bool holdsGit) {
    const std::string_view folder = withoutFinalSlash(dir);
    if (!waitsForListing(folder)) {
        return false; // decided when the walk came to it
    }
    if (!holdsGit) {
        folders_.emplace(folder, Folder{});
        return false;
    }
    return excludedFolder(folderOf(folder));
}

bool GitFilter::excluded(const std::string& path) {
    // A walk asks for the files of one folder one after another: the folder
    // asked last is looked up again only when the next file lies elsewhere.
    const std::size_t slash = path.rfind('/');
    const std::string_view parent = slash == std::string::npos || slash == 0
                                        ? std::string_view("/")
                                        : std::string_view(path).substr(0, slash);
    if (lastFolder_ == nullptr || parent != lastFolderPath_) {
        lastFolderPath_ = parent;
        lastFolder_ = &folderOf(lastFolderPath_);
    }
    Folder& folder = *lastFolder_;
    if (folder.repository == nullptr) {
        return mode_ == Mode::Tracked;
    }
    const std::string relative = folder.relative + path.substr(path.rfind('/') + 1);
    // git ignores only what it does not track: a tracked file matching an
    // ignore rule is still part of the project.
    if (folder.repository->tracked(relative)) {
        return false;
    }
    if (mode_ == Mode::Tracked) {
        return true;
    }
    // Nothing below an ignored folder can be taken back by a negation, so the
    // folder's answer, asked once, holds for all its untracked files.
    return folder.isIgnored() || folder.repository->ignored(relative);
}

} // namespace kestrum
