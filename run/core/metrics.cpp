/*
 * Turns the library's per-file counts into column values, row cell texts and run totals.
 * kFileColumnTable decides which field each column reads and whether it is shown as a percentage
 * of lines.
 */
#include "run/core/metrics.h"

#include <charconv>

namespace kestrum {

FileMetrics metricsOf(const mtrc_lines& r) {
    return FileMetrics{r.lines,  r.comments, r.blanks, r.effective, r.functions,
                       r.cc_min, r.cc_max,   r.cc_avg, r.classes,   r.structs};
}

int percentOf(int count, int lines) {
    if (lines == 0)
        return 0;
    const double quotient = static_cast<double>(count) / static_cast<double>(lines);
    return static_cast<int>(quotient * 100.0);
}

int columnValue(const FileMetrics& m, int column) {
    if (column < 0 || column >= kFileColumnCount)
        return 0;
    const FileColumn& c = kFileColumnTable[column];
    // A column without a field, such as the file name, has no value and gives 0.
    if (c.field == nullptr)
        return 0;
    return c.percentOfLines ? percentOf(m.*c.field, m.lines) : m.*c.field;
}

void appendDecimal(std::string& out, long long value) {
    // 24 bytes hold any long long in decimal with its sign (20 characters at most); to_chars
    // writes no terminator, so only the text up to ptr is appended.
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

std::string decimal(long long value) {
    std::string text;
    appendDecimal(text, value);
    return text;
}

std::string_view fileNamePart(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> rowCells(std::string_view path, const FileMetrics& m,
                                  const ColumnOrder& order, bool fullPath) {
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(shownColumnCount(order)));
    // The text lives only during the callback, so each cell is copied into a string of its own.
    forEachRowCell(path, m, order, fullPath,
                   [&cells](int, std::string_view text) { cells.emplace_back(text); });
    return cells;
}

void MetricTotal::add(int value) {
    total += value;
    // With minimum starting at INT_MAX, the first value added always becomes the minimum.
    if (value < minimum)
        minimum = value;
    if (value > maximum)
        maximum = value;
}

void RunTotals::addFile(const FileMetrics& m, const ColumnOrder& order) {
    // Every position of the order is visited, so a summed column found at two positions is added
    // twice.
    for (int k = 0; k < kFileColumnCount; ++k) {
        const int metric = summedMetricOfColumn(order[k]);
        if (metric >= 0)
            metrics[metric].add(columnValue(m, order[k]));
    }
}

void RunTotals::addFile(const FileMetrics& m) {
    for (int i = 0; i < kSummedMetricCount; ++i)
        metrics[i].add(columnValue(m, kSummedColumns[i]));
}

} // namespace kestrum
