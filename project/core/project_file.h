// The project file (.qvd): a block of lines per source, its extension list,
// subdirectory flag, kind, check state and path, then the paths of its files
// whose boxes are cleared. Reading and writing here work on the bytes only;
// running the searches is the caller's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kestrum {

// One source block of a project file.
struct ProjectSource {
    std::string exts;                 // extension list text, as the search record holds it
    int subdirs = 1;                  // 0: the directory search stays in the directory
    std::string path;                 // a directory ends with '/'; anything else is a project file
    bool checked = true;              // the source's own check box
    std::vector<std::string> cleared; // file lines: paths of the files whose boxes are cleared

    bool operator==(const ProjectSource&) const = default;
};

// Scans project file contents. Only carriage returns end lines; line feeds
// are dropped wherever they stand, and a last line without a carriage return
// is not taken. Keywords are the first ten characters exactly; values start at
// position 11, the check digit of a source line is at 11 and its path at 12.
// The extension list and the subdirectory flag carry over from one block to
// the next (starting as empty and 1); a "SOURCE_SUB" value other than exactly
// "0" means 1. A "SOURCE_DIR" path gets a final '/' when it lacks one (unless
// it is empty, which no search accepts). Any other line is a file line of the
// source before it; file lines before the first source are ignored.
std::vector<ProjectSource> parseProjectFile(std::string_view contents);

// The file text of the sources, every line ended by CR LF; keyword
// "SOURCE_DIR" when the path ends with '/', "SOURCE_DSP" otherwise. An empty
// project gives an empty text.
std::string formatProjectFile(const std::vector<ProjectSource>& sources);

// True when `contents` holds the structure the writer gives a project file:
// empty, or lines that all end with a carriage return (with or without a line
// feed after it; no bare line feeds, no NUL bytes), the first of them a
// keyword line, and at least one source line. Random bytes, a file cut off
// in the middle of a line and a file with line feeds only fail. The reader
// itself accepts more; this is the test for callers that must not mistake
// such a file for a project without sources.
bool isProjectFileText(std::string_view contents);

// True when the two paths are the same without regard to the letter case of
// A to Z: the rule by which a file line names a found file.
bool samePathIgnoringCase(std::string_view a, std::string_view b);

// True when `text` ends with `suffix` by the same rule (".CPP" ends "a.cpp").
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix);

// The file lines of a source: the paths of the files whose boxes are cleared
// after a search. A found file matches a line without regard to the letter
// case of A to Z; each look-up takes constant time, however many lines there
// are.
class ClearedFiles {
public:
    ClearedFiles() = default;
    explicit ClearedFiles(const std::vector<std::string>& lines);

    void add(std::string_view line);
    bool contains(std::string_view path) const;
    bool empty() const { return lines_.empty(); }

private:
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::unordered_set<std::string, FoldedHash, FoldedEqual> lines_;
};

// Reads a whole project file into `contents`, without waiting on a FIFO or a
// device and refusing more than 64 MiB; false with `error` set to the
// system's reason, "not a regular file" or "file too large (over 64 MiB)".
bool readWholeFile(const std::string& path, std::string& contents, std::string& error);

// The window title: "Untitled - Kestrum", or the part of the path after its
// last '/' followed by " - Kestrum".
std::string projectWindowTitle(std::string_view projectPath);

// "Save your changes to <name or Untitled> ?"
std::string saveChangesQuestion(std::string_view projectPath);

// "Can't open project: <path>"
std::string cantOpenProjectText(std::string_view path);

inline constexpr const char* kProjectLoaded = "Project loaded successfully.";

} // namespace kestrum
