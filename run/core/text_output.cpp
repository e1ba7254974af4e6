/*
 * Lays out metrics rows as tab-separated text: a title line, one line per row, a blank line, then
 * the pane text. The trailing tabs after each cell are chosen by its column, and every newline is
 * turned into the requested line end.
 */
#include "run/core/text_output.h"

#include "run/core/metrics.h"
#include "run/core/utf8.h"

#include <algorithm>

namespace kestrum {

std::string_view cellSeparator(int column, std::string_view text) {
    // An index outside the table gets a single tab.
    if (column < 0 || column >= kFileColumnCount)
        return "\t";
    switch (kFileColumnTable[column].cellEnd) {
    case CellEnd::TwoTabs: return "\t\t";
    // Length is counted with characterCount rather than in bytes; texts shorter than
    // kShortCellLength get two tabs.
    case CellEnd::TwoTabsWhenShort: return characterCount(text) < kShortCellLength ? "\t\t" : "\t";
    case CellEnd::Tab: break;
    }
    return "\t";
}

void appendTitleLine(std::string& out, const ColumnOrder& order, std::string_view eol) {
    const int shown = shownColumnCount(order);
    for (int k = 0; k < shown; ++k) {
        out += kFileColumnTable[order[k]].title;
        out += '\t';
    }
    out += eol;
}

void appendRowLine(std::string& out, const ColumnOrder& order,
                   const std::vector<std::string>& cells, std::string_view eol) {
    const int shown = shownColumnCount(order);
    // A row with fewer cells than shown columns stops at its last cell and still gets its line
    // end.
    for (int k = 0; k < shown && k < static_cast<int>(cells.size()); ++k) {
        appendWithEol(out, cells[k], eol);
        out += cellSeparator(order[k], cells[k]);
    }
    out += eol;
}

void appendFileRowLine(std::string& out, const ColumnOrder& order, std::string_view path,
                       const FileMetrics& m, bool fullPath, std::string_view eol) {
    // Cells are written straight from forEachRowCell's temporary text, without building a vector
    // of cells.
    forEachRowCell(path, m, order, fullPath, [&](int column, std::string_view text) {
        appendWithEol(out, text, eol);
        out += cellSeparator(column, text);
    });
    out += eol;
}

void appendWithEol(std::string& out, std::string_view text, std::string_view eol) {
    if (eol == kLf) {
        out += text;
        return;
    }
    // Each '\n' becomes eol: with eol "\r\n", the text "a\nb" is appended as "a\r\nb".
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
         lf = text.find('\n', start)) {
        out += text.substr(start, lf - start);
        out += eol;
        start = lf + 1;
    }
    out += text.substr(start);
}

std::string formatTextOutput(const ColumnOrder& order,
                             const std::vector<std::vector<std::string>>& rows,
                             std::string_view paneText, std::string_view eol) {
    std::string out;
    appendTitleLine(out, order, eol);
    for (const auto& row : rows)
        appendRowLine(out, order, row, eol);
    // An empty line separates the rows from the pane text.
    out += eol;
    appendWithEol(out, paneText, eol);
    return out;
}

} // namespace kestrum
