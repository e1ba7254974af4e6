// kestrum's source collection: turns the SOURCE arguments and a list of files
// into the files of a run, each measured once, with what was left out.
//
// Directories are walked by the directory search's rules, so the files of a
// directory come in the search's order; on the way, folders and files left
// out by --exclude-dir, --exclude and git's rules are skipped, and a folder is
// never listed when everything below it is left out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnel {
class FileSystem;
}

namespace kestrum {

class ClearedFiles;
class Exclusions;
class GitFilter;

// One file to measure.
class WorkFile {
public:
    WorkFile() = default;
    // A file whose name relative to its source is the tail of its path from
    // `relativeFrom` on (a file found in a folder or named by a project).
    WorkFile(std::string path, std::size_t relativeFrom)
        : path(std::move(path)), relativeFrom_(relativeFrom) {}
    // A file named on its own: the name as given.
    WorkFile(std::string path, std::string named)
        : path(std::move(path)), named_(std::move(named)) {}

    // The name relative to the source that found it (as named, for a named
    // file).
    std::string_view relative() const {
        return named_.empty() ? std::string_view(path).substr(relativeFrom_)
                              : std::string_view(named_);
    }

    std::string path; // absolute

private:
    // A file found in a folder keeps one copy of its name, not two: the
    // walk finds tens of thousands.
    std::string named_;
    std::size_t relativeFrom_ = 0;
};

// How the sources are searched.
struct SourceRules {
    std::string exts;                       // directories, .dsp and .vbp files
    bool subdirs = true;                    // walk the subdirectories of directories
    const Exclusions* exclusions = nullptr; // --exclude-dir and --exclude
    GitFilter* git = nullptr;               // git's rules, or null with --no-ignore
    const tarnel::FileSystem* fs = nullptr; // lists the folders; the system's when null
};

// A source that cannot be searched, or a project file that cannot be read:
// the run ends with status 2.
struct SourceError {
    std::string message;
};

// What the sources hold, and what they left out.
struct Collection {
    std::vector<WorkFile> files;      // in the run's order; empty when a sink took them
    std::vector<std::string> leftOut; // messages, one per source or folder left out
};

// Where the collector hands each file as soon as it is found, in the order
// found, so that the measurement can start while the walk goes on.
using FileSink = std::function<void(WorkFile&&)>;

class SourceCollector {
public:
    // Files go to `sink` as they are found, or, without one, to the
    // collection that take() gives.
    explicit SourceCollector(const SourceRules& rules, FileSink sink = nullptr);
    ~SourceCollector();
    SourceCollector(const SourceCollector&) = delete;
    SourceCollector& operator=(const SourceCollector&) = delete;

    // Adds the files of one SOURCE argument (absolute): a directory, a .qvd,
    // .dsp or .vbp project file, or a single file; `named` is the argument as
    // given. Throws SourceError when it cannot be searched.
    void addSource(const std::string& source, const std::string& named);

    // Adds one file named by a --files-from list; `named` as the list gave it.
    // A name that does not exist is left out with its reason.
    void addListedFile(const std::string& path, const std::string& named);

    // The files found so far, in the order found.
    std::size_t found() const { return found_; }

    // No more sources come: what only the walk needed (the identities of the
    // files found, the git rules) goes now, while the workers still measure,
    // rather than at the run's end. runOrder and take still work.
    void endWalk();

    // The run's order of the files found so far, as indexes in the order
    // found: a directory's or project's files come out as its search lists
    // them, the last found first.
    std::vector<std::size_t> runOrder() const;

    // What was collected: the files in the run's order (none when a sink
    // took them) and what was left out.
    Collection take();

private:
    struct Identities;
    class Walker;
    void accept(WorkFile&& file);
    void addFound(WorkFile&& file, std::uint64_t device, std::uint64_t inode, bool known);
    std::string addDirectory(const std::string& dir, const std::string& exts, bool subdirs,
                             const std::string& shownName, const ClearedFiles* cleared);
    std::string addProjectFile(const std::string& path, const std::string& exts, bool vbp,
                               const std::string& shownName, const ClearedFiles* cleared);
    void addQvd(const std::string& qvd);
    bool leftOutByRules(const std::string& path, std::string_view relative);

    SourceRules rules_;
    FileSink sink_;
    Collection collection_;
    Identities* seen_;
    std::size_t found_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> reversed_; // ranges listed backwards
};

// Splits a --files-from list into its names: one per line (a final carriage
// return dropped), or NUL-separated; empty names are skipped.
std::vector<std::string> splitFileList(const std::string& text, bool nulSeparated);

} // namespace kestrum
