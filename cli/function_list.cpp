#include "cli/function_list.h"

#include <algorithm>
#include <array>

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
            row.name,
            std::to_string(row.lines),
            std::to_string(row.effective),
            std::to_string(row.comments),
            std::to_string(row.blanks),
            std::to_string(row.cc)};
}

bool numeric(std::size_t column) {
    return column != 0 && column != 2;
}

} // namespace

std::string functionListText(const std::vector<FunctionRow>& rows,
                             const std::vector<std::string>& paths) {
    std::vector<std::array<std::string, kColumns>> table;
    table.reserve(rows.size() + 1);
    std::array<std::string, kColumns> heading;
    for (std::size_t c = 0; c < kColumns; ++c) {
        heading[c] = kHeadings[c];
        for (char& ch : heading[c]) {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    table.push_back(heading);
    for (const FunctionRow& row : rows) {
        auto line = cells(row, paths[row.file]);
        line[0] = escapeControls(line[0]);
        line[2] = escapeControls(line[2]);
        table.push_back(std::move(line));
    }
    std::array<std::size_t, kColumns> width{};
    for (const auto& line : table) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            width[c] = std::max(width[c], characterCount(line[c]));
        }
    }
    std::string out;
    for (const auto& line : table) {
        std::string text;
        for (std::size_t c = 0; c < kColumns; ++c) {
            const std::string pad(width[c] - characterCount(line[c]), ' ');
            if (c > 0) {
                text += "  ";
            }
            text += numeric(c) ? pad + line[c] : line[c] + (c + 1 < kColumns ? pad : "");
        }
        // The name column may end the line short when the last column is text.
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        out += text;
        out += '\n';
    }
    return out;
}

std::string functionListCsv(const std::vector<FunctionRow>& rows,
                            const std::vector<std::string>& paths) {
    std::string out;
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
    }
    return out;
}

std::string functionListJson(const std::vector<FunctionRow>& rows,
                             const std::vector<std::string>& paths) {
    std::string out = "{\"functions\": [";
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
    }
    out += rows.empty() ? "]}\n" : "\n]}\n";
    return out;
}

} // namespace kestrum
