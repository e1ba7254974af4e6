// The paths a git index holds, read straight from the index file for the two
// questions the git filter asks of it: does the index track this path, and
// does it hold anything below this folder. Loading an index through libgit2
// checks its checksum and builds the structures for changing it, which for a
// large repository's index (80,000 entries) costs more than a tenth of
// measuring the whole tree; this reader only lists the entries, as git
// itself does when it reads its index (git checks the checksum only when
// asked to check the repository).
//
// It reads index versions 2, 3 and 4, their optional extensions, and a split
// index (core.splitIndex) with its shared part, which libgit2 does not read.
// An index it does not read in full (another version, a sparse index, a
// damaged file) is refused, and the filter then asks libgit2.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace kestrum {

class IndexPaths {
public:
    // Reads the file named (such as "sharedindex.<object name>") in the
    // folder of the index into `bytes`; false when it cannot.
    using SiblingReader = std::function<bool(const std::string& name, std::string& bytes)>;

    // Takes the bytes of an index file; a split index's shared part comes
    // through `readSibling`. With `ignoreCase` (a repository whose
    // core.ignorecase is set), paths are compared as git then compares
    // them: the letters A to Z as a to z. False, with nothing held, when
    // the bytes are not an index this reader knows in full.
    bool parse(std::string bytes, const SiblingReader& readSibling = {}, bool ignoreCase = false);

    // True when the index holds `path` (relative to the work tree, '/'
    // separated) at stage 0: a path with an unresolved conflict has only
    // the stages of the merge's sides.
    bool tracks(std::string_view path) const;

    // True when the index holds a path that begins with `prefix` (a folder
    // relative to the work tree with its final '/', or empty for the work
    // tree itself), at any stage.
    bool holdsBelow(std::string_view prefix) const;

    struct Entry {
        std::string_view path; // into storage_
        bool stageZero;
    };

    // Every entry, ordered by path (with case folded where paths compare
    // without it).
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<Entry>::const_iterator lowerBound(std::string_view path) const;
    // The path as the entries are compared: as it stands, or with the
    // letters A to Z made small.
    std::string_view compared(std::string_view path, std::string& buffer) const;
    void foldCase();
    bool parseEntries(std::string bytes, const SiblingReader& readSibling);

    bool ignoreCase_ = false;

    std::list<std::string> storage_; // the files' bytes and rebuilt paths: they never move
    std::vector<Entry> entries_;     // by path, as git orders them
};

} // namespace kestrum
