// Row values of the metrics list and the totals of a run, computed from the
// counts the library returns for each file.
#pragma once

#include <array>
#include <charconv>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "run/core/columns.h"
#include "tarnel.h"

namespace kestrum {

FileMetrics metricsOf(const mtrc_lines& result);

// count / lines * 100 in double precision, truncated toward zero (29 of 100
// gives 28); 0 when lines is 0.
int percentOf(int count, int lines);

// The value of a file metrics column (B to N) for a file; column A has none.
int columnValue(const FileMetrics& m, int column);

// The decimal text of a value: minus sign when negative, no padding.
std::string decimal(long long value);
// The same appended to `out`, without a string of its own.
void appendDecimal(std::string& out, long long value);

// The part of a path after its last '/', or the whole path without one.
std::string_view fileNamePart(std::string_view path);

// Calls cell(column, text) for each shown position of a metrics list row, in
// display order: the file name (the full path when fullPath is set) at
// position 0, then the decimal value of each shown column. Empty positions
// end the row. The text lives only for the call: the list, the text output
// and the command line each keep it in their own form without a copy first.
template <typename Cell>
void forEachRowCell(std::string_view path, const FileMetrics& m, const ColumnOrder& order,
                    bool fullPath, Cell&& cell) {
    const int shown = shownColumnCount(order);
    for (int k = 0; k < shown; ++k) {
        const int column = order[k];
        if (column == ColFileName) {
            cell(column, fullPath ? path : fileNamePart(path));
            continue;
        }
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, columnValue(m, column)).ptr;
        cell(column, std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
}

// The texts of a metrics list row by display position, as forEachRowCell
// gives them.
std::vector<std::string> rowCells(std::string_view path, const FileMetrics& m,
                                  const ColumnOrder& order, bool fullPath);

// The summed metrics of a run: the columns with a summed name, in table order.
// A summed metric is known by its index in this list.
inline constexpr int kSummedMetricCount = [] {
    int n = 0;
    for (const FileColumn& c : kFileColumnTable)
        n += c.summedName != nullptr ? 1 : 0;
    return n;
}();
inline constexpr std::array<int, kSummedMetricCount> kSummedColumns = [] {
    std::array<int, kSummedMetricCount> columns{};
    int n = 0;
    for (int i = 0; i < kFileColumnCount; ++i)
        if (kFileColumnTable[i].summedName != nullptr)
            columns[n++] = i;
    return columns;
}();

// The summed metric taken from a column, or -1 for a column that is not summed.
constexpr int summedMetricOfColumn(int column) {
    for (int i = 0; i < kSummedMetricCount; ++i)
        if (kSummedColumns[i] == column)
            return i;
    return -1;
}
constexpr int columnOfSummedMetric(int metric) {
    return kSummedColumns[metric];
}

// The report's and the totals list's name of a summed metric ("Lines").
constexpr const char* summedMetricName(int metric) {
    return kFileColumnTable[kSummedColumns[metric]].summedName;
}

// The summed metrics that code names one by one.
inline constexpr int SumLines = summedMetricOfColumn(ColLines);
inline constexpr int SumEffective = summedMetricOfColumn(ColEffective);
inline constexpr int SumFunctions = summedMetricOfColumn(ColFunctions);

// One summed metric over a run. The total is 64 bits wide so that a large
// tree cannot wrap it around; minimum and maximum start as the run starts.
struct MetricTotal {
    long long total = 0;
    int minimum = INT_MAX;
    int maximum = 0; // not the smallest integer: a run of -1 values keeps 0

    void add(int value);
};

// Totals, minima and maxima of the summed metrics over a run.
struct RunTotals {
    std::array<MetricTotal, kSummedMetricCount> metrics{};

    // Adds one file: only the summed metrics whose columns the order shows,
    // once per shown column.
    void addFile(const FileMetrics& m, const ColumnOrder& order);
    // Adds one file to every summed metric.
    void addFile(const FileMetrics& m);
};

} // namespace kestrum
