// Every function of a run with its place: one row per function, sorted and
// cut as asked, written as aligned text, CSV or JSON.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kestrum {

struct FunctionRow {
    std::size_t file = 0; // index of the file in the run's list of paths
    int line = 0;         // 1-based line of the function's header
    std::string name;     // bytes as in the source
    int lines = 0, effective = 0, comments = 0, blanks = 0, cc = 0;
};

enum class FunctionOrder {
    Place,      // file by file in the run's order, each top to bottom
    Complexity, // highest complexity first
    Lines,      // most lines first
    Name,       // by name, byte order
    File,       // by path, byte order, then top to bottom
};

// Sorts the rows (ties keep the run's place order) and keeps the first `top`
// of them when `top` is not 0.
void orderFunctions(std::vector<FunctionRow>& rows, FunctionOrder order,
                    const std::vector<std::string>& paths, std::size_t top);

// Aligned columns with a heading line, for people: control bytes in paths and
// names are shown escaped.
std::string functionListText(const std::vector<FunctionRow>& rows,
                             const std::vector<std::string>& paths);

// One CSV row per function under a heading row; paths and names as they are.
std::string functionListCsv(const std::vector<FunctionRow>& rows,
                            const std::vector<std::string>& paths);

// {"functions": [...]} with one object per function; a path or name that is
// not valid UTF-8 is written with U+FFFD and its exact bytes in base64 beside it.
std::string functionListJson(const std::vector<FunctionRow>& rows,
                             const std::vector<std::string>& paths);

} // namespace kestrum
