/*
 * Builds the run summary, one file's function and class reports, and the progress and error
 * messages. Each report is a tab-separated text plus rows holding the same values, so a caller can
 * show either one. The file summary follows the column order; the function summary uses a fixed
 * order of five metrics.
 */
#include "run/core/reports.h"

namespace kestrum {

Report fileMetricsReport(const RunTotals& totals, const ColumnOrder& order, int fileCount) {
    Report report;
    // No rows are added when there are no files, which also keeps the average below from dividing
    // by zero.
    if (fileCount <= 0) {
        report.text = kNoFilesToAnalyze;
        return report;
    }
    std::string& t = report.text;
    t += "FILE METRICS\n\n";
    t += "\t~~~~~~~~~ total ";
    t += decimal(fileCount);
    t += " source file(s) ~~~~~~~~~\n\n";
    t += "METRIC\tTOTAL\tAVG\tMIN\tMAX\n";
    for (int k = 0; k < kFileColumnCount; ++k) {
        // Only summed columns appear, in display order; all other columns are skipped.
        const int metric = summedMetricOfColumn(order[k]);
        if (metric < 0)
            continue;
        const MetricTotal& m = totals.metrics[metric];
        // Each figure is formatted once and used for both the text and the row.
        const std::string total = decimal(m.total);
        // Integer division truncates: a total of 250 lines over 3 files averages 83.
        const std::string average = decimal(m.total / fileCount);
        const std::string minimum = decimal(m.minimum);
        const std::string maximum = decimal(m.maximum);
        t += summedMetricName(metric);
        t += '\t';
        t += total;
        t += '\t';
        t += average;
        t += '\t';
        t += minimum;
        t += '\t';
        t += maximum;
        t += '\n';
        report.rows.push_back({summedMetricName(metric), total, average, minimum, maximum});
    }
    return report;
}

Report functionReport(const std::string& path, const mtrc_lines& r) {
    Report report;
    const int n = r.functions;
    if (n <= 0) {
        // A count of 0 means no functions; a negative one (a file measured
        // as Visual Basic) has no functions either and must not divide.
        report.text = kNoFunctionsFound;
        return report;
    }
    std::string& t = report.text;
    t += "FUNCTION METRICS for source code file: ";
    t += path;
    t += "\n\n\t~~~~~~~~~ total ";
    t += decimal(n);
    t += " function(s) ~~~~~~~~~\t\n\n";

    // Lines, effective, comment, blank, complexity.
    long long total[5] = {0, 0, 0, 0, 0};
    int minimum[5] = {65535, 65535, 65535, 65535, 65535};
    int maximum[5] = {-1, -1, -1, -1, -1};
    // The list is walked to its null end; the count n printed above comes from r.functions, not
    // from this walk.
    for (const mtrc_func* f = r.func_list; f; f = f->next) {
        const int values[5] = {f->lines, f->effective, f->comments, f->blanks, f->cc};
        const char* name = f->name ? f->name : "";
        // A row is the name followed by the five values as text, so row[i + 1] holds value i.
        std::vector<std::string> row{name};
        for (int v : values)
            row.push_back(decimal(v));
        t += "FUNCTION: ";
        t += name;
        t += "\nLines\tEffective\tComment\tBlank\tCyc.Complx\n";
        for (int i = 0; i < 5; ++i) {
            t += row[i + 1];
            t += i < 4 ? "\t" : "\n\n";
            total[i] += values[i];
            if (values[i] < minimum[i])
                minimum[i] = values[i];
            if (values[i] > maximum[i])
                maximum[i] = values[i];
        }
        report.rows.push_back(std::move(row));
    }
    t += "\t~~~~~~~~~ Summary for ";
    t += decimal(n);
    t += " funtion(s) ~~~~~~~~~\t\n\n";
    t += "METRIC\tTOTAL\tAVG\tMIN\tMAX\n";
    static const char* const labels[5] = {"Lines\t", "Effective\t", "Comment\t", "Blank\t",
                                          "C.Cmplx.\t"};
    for (int i = 0; i < 5; ++i) {
        t += labels[i];
        t += decimal(total[i]);
        t += '\t';
        // Averages divide by n: a lines total of 100 over 3 functions gives 33.
        t += decimal(total[i] / n);
        t += '\t';
        t += decimal(minimum[i]);
        t += '\t';
        t += decimal(maximum[i]);
        t += '\n';
    }
    return report;
}

std::string classReport(const std::string& path, const mtrc_lines& r) {
    const int n = r.classes;
    // A zero or negative count gives the no-classes text without walking the list.
    if (n <= 0)
        return kNoClassesFound;
    std::string t = "CLASS METRICS for source code file: ";
    t += path;
    t += "\n\n\t~~~~~~~~~ total ";
    t += decimal(n);
    t += " class(es) ~~~~~~~~~\t\n\n";
    // Only class names are listed, each on a new line after the header.
    for (const mtrc_class* c = r.class_list; c; c = c->next) {
        t += "\nCLASS: ";
        t += c->name ? c->name : "";
    }
    return t;
}

std::string progressText(int index, int count, const std::string& path) {
    // The index is printed as given: index 3 and count 10 give "Processing file (3 of 10):" with
    // the path on the next line.
    return "Analyzing...\nProcessing file (" + decimal(index) + " of " + decimal(count) + "):\n" +
           path;
}

std::string cantOpenFileText(const std::string& path) {
    return "Can't open file: " + path + ". Aborting project analyze!";
}

std::string cantReadFileText(const std::string& path) {
    return "Can't read file: " + path + ". It may have been moved or deleted since it was listed.";
}

} // namespace kestrum
