// Every function of a run with its place: one row per function, sorted and
// cut as asked, written as aligned text, CSV or JSON.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrum {

struct FunctionRow {
    // Index of the file in the run's list of paths. 32 bits, so that a row
    // takes 48 bytes rather than 56 (a large tree's list holds hundreds of
    // thousands): a run of four thousand million files would need terabytes
    // for its list of files alone.
    std::uint32_t file = 0;
    int line = 0;          // 1-based line of the function's header
    std::string_view name; // bytes as in the source, held by the run's results
    int lines = 0, effective = 0, comments = 0, blanks = 0, cc = 0;
    // Known to be printable ASCII, a character a byte with nothing to escape
    // (found where the name was made, while its bytes were at hand); when
    // false the writers look at the bytes themselves.
    bool plainName = false;
};

// True when every byte of a name is printable ASCII: shown as it is, a
// character a byte.
bool isPlainName(std::string_view name);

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

// What the aligned list's columns must hold for a set of rows: the widest
// name as shown (escapes included), in characters, and the least and most of
// each number column (both start at 0). Made where the rows are made, while
// they are at hand, it spares the writer a pass over rows long out of the
// cache.
struct ListExtents {
    // The list's columns: file, line, name, lines, effective, comment, blank, cc.
    static constexpr std::size_t kColumns = 8;
    std::size_t nameCharacters = 0;
    std::array<long long, kColumns> most{}, least{}; // of the number columns

    void add(const FunctionRow& row);
    void add(const ListExtents& other);
};

// A name as the aligned list shows it (control bytes escaped) and its width
// in characters; `text` is only filled for a name that is not plain.
std::size_t shownName(const FunctionRow& row, std::string& text);

// The rows of a list as the writers go through them: one array of rows in its
// order, each naming its file, or the rows of a run's files where the files
// hold them, file 0's first, each row of the file whose index it comes under.
// It refers to the rows; they must outlive it.
class FunctionRows {
public:
    FunctionRows() = default;
    // Not explicit: an array of rows is taken wherever rows are asked for.
    FunctionRows(const std::vector<FunctionRow>& rows) : rows_(rows) {}
    // `extents`, when given, are those of all the rows (each file's made
    // with its rows, then added together).
    static FunctionRows byFile(std::vector<std::span<const FunctionRow>> files,
                               std::optional<ListExtents> extents = std::nullopt) {
        FunctionRows rows;
        rows.byFile_ = true;
        rows.files_ = std::move(files);
        rows.extents_ = extents;
        return rows;
    }

    // The extents of all the rows, when they came with them.
    const std::optional<ListExtents>& extents() const { return extents_; }
    std::size_t files() const { return files_.size(); }
    bool fileHasRows(std::size_t file) const { return !files_[file].empty(); }

    bool empty() const { return size() == 0; }
    std::size_t size() const {
        if (!byFile_)
            return rows_.size();
        std::size_t count = 0;
        for (const auto& file : files_)
            count += file.size();
        return count;
    }

    // Calls visit(row, file) for every row in order.
    template <typename Visit> void forEach(Visit visit) const {
        if (!byFile_) {
            for (const FunctionRow& row : rows_)
                visit(row, row.file);
            return;
        }
        for (std::size_t file = 0; file < files_.size(); ++file)
            for (const FunctionRow& row : files_[file])
                visit(row, firstFile_ + file);
    }

    // The rows cut into parts of about `rows` rows each (whole files where
    // the rows come by file), in order; together they are these rows. No
    // rows make one empty part, so that a writer still writes its heading.
    // The parts hold no extents.
    std::vector<FunctionRows> parts(std::size_t rows) const;

private:
    std::span<const FunctionRow> rows_;
    std::vector<std::span<const FunctionRow>> files_;
    std::size_t firstFile_ = 0; // the run's index of files_[0]
    std::optional<ListExtents> extents_;
    bool byFile_ = false;
};

// Receives a long output piece by piece, so that the whole text of a large
// tree's list or report is never held at once.
using TextSink = std::function<void(std::string_view)>;

// The number of rows in a part of the writers below.
inline constexpr std::size_t kListPartRows = 2048;

// The writers below make the text of a list part by part, a few thousand rows
// each, on up to `threads` threads, and hand each part to the sink whole (a
// part ends with a whole row) in the list's order. Only a few parts for each
// thread are made ahead of the one being handed over, so a list of any length
// takes the memory of a few parts.

// Aligned columns with a heading line, for people: control bytes in paths and
// names are shown escaped.
void writeFunctionListText(const FunctionRows& rows, const std::vector<std::string>& paths,
                           const TextSink& sink, int threads = 1,
                           std::size_t partRows = kListPartRows);

// One CSV row per function under a heading row; paths and names as they are.
void writeFunctionListCsv(const FunctionRows& rows, const std::vector<std::string>& paths,
                          const TextSink& sink, int threads = 1,
                          std::size_t partRows = kListPartRows);

// {"functions": [...]} with one object per function; a path or name that is
// not valid UTF-8 is written with U+FFFD and its exact bytes in base64 beside it.
void writeFunctionListJson(const FunctionRows& rows, const std::vector<std::string>& paths,
                           const TextSink& sink, int threads = 1,
                           std::size_t partRows = kListPartRows);

// The same texts whole.
std::string functionListText(const FunctionRows& rows, const std::vector<std::string>& paths);
std::string functionListCsv(const FunctionRows& rows, const std::vector<std::string>& paths);
std::string functionListJson(const FunctionRows& rows, const std::vector<std::string>& paths);

} // namespace kestrum
