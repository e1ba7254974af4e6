// Every function of a file metrics run, kept compactly enough for a whole
// kernel tree (hundreds of thousands of functions): per function its file,
// header line, line counts and complexity, the names in one shared buffer and
// each file's path once. The Functions view and the run chart read it; the
// view's sorting and filtering work on row indices into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tarnel.h"

namespace kestrum {

// One function of the run.
struct FunctionEntry {
    int file;      // index into FunctionTable::filePath
    int startLine; // 1-based line of the function's header
    int lines;
    int effective;
    int comments;
    int blanks;
    int cc;                  // cyclomatic complexity
    std::uint32_t nameStart; // the name: bytes [nameStart, nameStart + nameLength) of the buffer
    std::uint32_t nameLength;
};

// The columns of the Functions view, in their display order.
enum FunctionColumn : int {
    FnFile = 0,
    FnStartLine,
    FnName,
    FnLines,
    FnEffective,
    FnComment,
    FnBlank,
    FnComplexity,
};
inline constexpr int kFunctionViewColumnCount = 8;

// The header titles of the Functions view's columns.
const char* functionColumnTitle(int column);

class FunctionTable {
public:
    void clear();
    // Adds the functions of one analysed file (its function list, when the
    // analysis asked for one) in the order they stand in the file. A file
    // without function records adds nothing.
    void addFile(std::string_view path, const mtrc_lines& result);

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const FunctionEntry& operator[](std::size_t i) const { return m_entries[i]; }
    const std::vector<FunctionEntry>& entries() const { return m_entries; }
    std::string_view name(const FunctionEntry& e) const {
        return std::string_view(m_names).substr(e.nameStart, e.nameLength);
    }
    const std::string& filePath(int file) const { return m_files[file]; }
    int fileCount() const { return static_cast<int>(m_files.size()); }

    // The value of a numeric column of an entry (not the file or the name).
    static int numericValue(const FunctionEntry& e, int column);

    // Adds every function of `other` after those of this table, with its files.
    void append(const FunctionTable& other);

private:
    std::vector<FunctionEntry> m_entries;
    std::string m_names;
    std::vector<std::string> m_files;
};

// The indices of the entries whose complexity is at least `minimum`, in
// table order (every entry when minimum is 1 or less).
std::vector<int> functionsAtLeast(const FunctionTable& table, int minimum);

// Sorts row indices by a column; equal keys keep their relative order, so a
// sort by file after a sort by complexity groups files with their worst
// functions first. The file column orders by path, then by header line;
// names compare byte by byte.
void sortFunctionRows(const FunctionTable& table, std::vector<int>& rows, int column,
                      bool descending);

} // namespace kestrum
