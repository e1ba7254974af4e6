#include "cli/function_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>

#include "cli/formats.h"
#include "run/core/escape.h"
#include "run/core/utf8.h"

namespace kestrum {

void orderFunctions(std::vector<FunctionRow>& rows, FunctionOrder order,
                    const std::vector<std::string>& paths, std::size_t top) {
    // The rows arrive in place order; a stable sort keeps it among equals.
    const auto by = [&rows](auto less) { std::stable_sort(rows.begin(), rows.end(), less); };
    switch (order) {
    case FunctionOrder::Place: break;
    case FunctionOrder::Complexity:
        by([](const FunctionRow& a, const FunctionRow& b) { return a.cc > b.cc; });
        break;
    case FunctionOrder::Lines:
        by([](const FunctionRow& a, const FunctionRow& b) { return a.lines > b.lines; });
        break;
    case FunctionOrder::Name:
        by([](const FunctionRow& a, const FunctionRow& b) { return a.name < b.name; });
        break;
    case FunctionOrder::File:
        by([&paths](const FunctionRow& a, const FunctionRow& b) {
            return a.file != b.file && paths[a.file] < paths[b.file];
        });
        break;
    }
    if (top != 0 && rows.size() > top) {
        rows.resize(top);
    }
}

namespace {

constexpr std::size_t kColumns = 8;
constexpr std::array<const char*, kColumns> kHeadings = {"file",      "line",    "name",  "lines",
                                                         "effective", "comment", "blank", "cc"};

// The row's cells in the heading order; numbers as decimal text.
std::array<std::string, kColumns> cells(const FunctionRow& row, const std::string& path) {
    return {path,
            std::to_string(row.line),
            std::string(row.name),
            std::to_string(row.lines),
            std::to_string(row.effective),
            std::to_string(row.comments),
            std::to_string(row.blanks),
            std::to_string(row.cc)};
}

bool numeric(std::size_t column) {
    return column != 0 && column != 2;
}

// Gathers output and hands it to the sink in pieces of about kPiece bytes.
class PieceWriter {
public:
    static constexpr std::size_t kPiece = 1 << 20;

    explicit PieceWriter(const TextSink& sink) : sink_(sink) { out.reserve(kPiece + 4096); }
    // Hands over what has gathered once it reaches a piece.
    void lineDone() {
        if (out.size() >= kPiece) {
            sink_(out);
            out.clear();
        }
    }
    void finish() {
        if (!out.empty())
            sink_(out);
        out.clear();
    }

    std::string out;

private:
    const TextSink& sink_;
};

// Runs a writer into one string.
template <typename Write>
std::string whole(Write write, const std::vector<FunctionRow>& rows,
                  const std::vector<std::string>& paths) {
    std::string text;
    write(rows, paths, [&text](std::string_view piece) { text += piece; });
    return text;
}

} // namespace

namespace {

// Appends `text` padded with blanks to `width` characters, on the left for a
// number, on the right for a text.
void appendPadded(std::string& out, std::string_view text, std::size_t characters,
                  std::size_t width, bool right) {
    const std::size_t pad = characters < width ? width - characters : 0;
    if (right)
        out.append(pad, ' ');
    out += text;
    if (!right)
        out.append(pad, ' ');
}

// A path or name wider than this sticks out of its column on its own line
// instead of widening the column for every line: one generated name of a
// thousand characters would otherwise pad a large tree's list to gigabytes.
constexpr std::size_t kMaxTextWidth = 80;

std::size_t digits(long long value) {
    std::size_t n = value < 0 ? 2 : 1;
    for (unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                          : static_cast<unsigned long long>(value);
         v >= 10; v /= 10)
        ++n;
    return n;
}

} // namespace

void writeFunctionListText(const std::vector<FunctionRow>& rows,
                           const std::vector<std::string>& paths, const TextSink& sink) {
    // Paths shown for people, escaped once per file that has a row.
    struct Shown {
        std::string text;
        std::size_t characters = 0;
        bool made = false;
    };
    std::vector<Shown> shownPaths(paths.size());
    const auto pathOf = [&](std::size_t file) -> const Shown& {
        Shown& shown = shownPaths[file];
        if (!shown.made) {
            shown.text = escapeControls(paths[file]);
            shown.characters = characterCount(shown.text);
            shown.made = true;
        }
        return shown;
    };
    // First pass: the width of every column, headings included.
    std::array<std::size_t, kColumns> width{};
    for (std::size_t c = 0; c < kColumns; ++c)
        width[c] = std::string_view(kHeadings[c]).size();
    // Names as shown: most have nothing to escape and are shown as they are.
    std::deque<std::string> escaped; // its elements stay where they are
    std::vector<std::string_view> names(rows.size());
    std::vector<std::size_t> nameCharacters(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FunctionRow& row = rows[i];
        names[i] = row.name;
        const bool plain = std::none_of(row.name.begin(), row.name.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return c < 0x20 || c == 0x7f || c == 0xc2;
        });
        if (!plain) {
            escaped.push_back(escapeControls(row.name));
            names[i] = escaped.back();
        }
        nameCharacters[i] = characterCount(names[i]);
        width[0] = std::max(width[0], std::min(pathOf(row.file).characters, kMaxTextWidth));
        width[2] = std::max(width[2], std::min(nameCharacters[i], kMaxTextWidth));
        const long long numbers[] = {row.line,     row.lines,  row.effective,
                                     row.comments, row.blanks, row.cc};
        const std::size_t columns[] = {1, 3, 4, 5, 6, 7};
        for (std::size_t k = 0; k < std::size(columns); ++k)
            width[columns[k]] = std::max(width[columns[k]], digits(numbers[k]));
    }
    // Second pass: the lines. The name column ends a line short of blanks
    // when nothing follows it but numbers, which are padded on the left.
    PieceWriter writer(sink);
    std::string& out = writer.out;
    const auto finishLine = [&writer, &out]() {
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        out += '\n';
        writer.lineDone();
    };
    for (std::size_t c = 0; c < kColumns; ++c) {
        if (c > 0)
            out += "  ";
        std::string heading = kHeadings[c];
        for (char& ch : heading)
            ch = static_cast<char>(ch - 'a' + 'A');
        appendPadded(out, heading, heading.size(), width[c], numeric(c));
    }
    finishLine();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FunctionRow& row = rows[i];
        const Shown& path = pathOf(row.file);
        appendPadded(out, path.text, path.characters, width[0], false);
        const auto number = [&](long long value, std::size_t c) {
            out += "  ";
            char digitsOf[24];
            const auto end = std::to_chars(digitsOf, digitsOf + sizeof digitsOf, value).ptr;
            const std::string_view text(digitsOf, static_cast<std::size_t>(end - digitsOf));
            appendPadded(out, text, text.size(), width[c], true);
        };
        number(row.line, 1);
        out += "  ";
        appendPadded(out, names[i], nameCharacters[i], width[2], false);
        number(row.lines, 3);
        number(row.effective, 4);
        number(row.comments, 5);
        number(row.blanks, 6);
        number(row.cc, 7);
        finishLine();
    }
    writer.finish();
}

void writeFunctionListCsv(const std::vector<FunctionRow>& rows,
                          const std::vector<std::string>& paths, const TextSink& sink) {
    PieceWriter writer(sink);
    std::string& out = writer.out;
    for (std::size_t c = 0; c < kColumns; ++c) {
        out += c == 0 ? "" : ",";
        out += kHeadings[c];
    }
    out += "\r\n";
    for (const FunctionRow& row : rows) {
        const auto line = cells(row, paths[row.file]);
        for (std::size_t c = 0; c < kColumns; ++c) {
            if (c > 0) {
                out += ',';
            }
            appendCsvField(out, line[c]);
        }
        out += "\r\n";
        writer.lineDone();
    }
    writer.finish();
}

void writeFunctionListJson(const std::vector<FunctionRow>& rows,
                           const std::vector<std::string>& paths, const TextSink& sink) {
    PieceWriter writer(sink);
    std::string& out = writer.out;
    out = "{\"functions\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FunctionRow& row = rows[i];
        out += i == 0 ? "\n  {" : ",\n  {";
        appendJsonNameField(out, "file", paths[row.file]);
        out += ", \"line\": " + std::to_string(row.line) + ", ";
        appendJsonNameField(out, "name", row.name);
        out += ", \"lines\": " + std::to_string(row.lines);
        out += ", \"effective\": " + std::to_string(row.effective);
        out += ", \"comment\": " + std::to_string(row.comments);
        out += ", \"blank\": " + std::to_string(row.blanks);
        out += ", \"cc\": " + std::to_string(row.cc) + "}";
        writer.lineDone();
    }
    out += rows.empty() ? "]}\n" : "\n]}\n";
    writer.finish();
}

std::string functionListText(const std::vector<FunctionRow>& rows,
                             const std::vector<std::string>& paths) {
    return whole(writeFunctionListText, rows, paths);
}

std::string functionListCsv(const std::vector<FunctionRow>& rows,
                            const std::vector<std::string>& paths) {
    return whole(writeFunctionListCsv, rows, paths);
}

std::string functionListJson(const std::vector<FunctionRow>& rows,
                             const std::vector<std::string>& paths) {
    return whole(writeFunctionListJson, rows, paths);
}

} // namespace kestrum
