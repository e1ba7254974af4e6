// Every function of a run with its place: one row per function, sorted and
// cut as asked, written as aligned text, CSV or JSON.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrum {

struct FunctionRow {
    std::size_t file = 0;  // index of the file in the run's list of paths
    int line = 0;          // 1-based line of the function's header
    std::string_view name; // bytes as in the source, held by the run's results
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

// Receives a long output piece by piece (about a mebibyte each), so that the
// whole text of a large tree's list is never held at once.
using TextSink = std::function<void(std::string_view)>;

// Aligned columns with a heading line, for people: control bytes in paths and
// names are shown escaped.
void writeFunctionListText(const std::vector<FunctionRow>& rows,
                           const std::vector<std::string>& paths, const TextSink& sink);

// One CSV row per function under a heading row; paths and names as they are.
void writeFunctionListCsv(const std::vector<FunctionRow>& rows,
                          const std::vector<std::string>& paths, const TextSink& sink);

// {"functions": [...]} with one object per function; a path or name that is
// not valid UTF-8 is written with U+FFFD and its exact bytes in base64 beside it.
void writeFunctionListJson(const std::vector<FunctionRow>& rows,
                           const std::vector<std::string>& paths, const TextSink& sink);

// The same texts whole.
std::string functionListText(const std::vector<FunctionRow>& rows,
                             const std::vector<std::string>& paths);
std::string functionListCsv(const std::vector<FunctionRow>& rows,
                            const std::vector<std::string>& paths);
std::string functionListJson(const std::vector<FunctionRow>& rows,
                             const std::vector<std::string>& paths);

} // namespace kestrum
