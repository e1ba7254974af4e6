/*
 * Sorts a run's functions into fixed complexity bins, each lying inside one risk band. It also
 * ranks the run's files by the largest complexity among their functions.
 */
#include "run/core/complexity_bins.h"

#include <algorithm>
#include <climits>

namespace kestrum {

namespace {

// Both bounds are inclusive.
struct BinRange {
    int low;
    int high;
};

// Each bin lies within one risk band, so a bar takes its band's colour.
constexpr BinRange kBins[] = {
    {1, 5}, {6, 10}, {11, 15}, {16, 20}, {21, 30}, {31, 40}, {41, 50}, {51, 100}, {101, INT_MAX},
};

} // namespace

// Values of 10 and below, including 0 and negatives, are low risk.
RiskBand riskBandOf(int cc) {
    if (cc <= 10)
        return RiskLow;
    if (cc <= 20)
        return RiskModerate;
    if (cc <= 50)
        return RiskHigh;
    return RiskVeryHigh;
}

const char* riskBandLabel(RiskBand band) {
    switch (band) {
    case RiskLow: return "1-10";
    case RiskModerate: return "11-20";
    case RiskHigh: return "21-50";
    case RiskVeryHigh: return ">50";
    }
    // This is reached only by a value outside the enumeration.
    return "";
}

std::vector<ComplexityBin> complexityHistogram(const FunctionTable& table) {
    std::vector<ComplexityBin> bins;
    for (const BinRange& range : kBins)
        bins.push_back({range.low, range.high, 0, riskBandOf(range.low)});
    for (const FunctionEntry& e : table.entries()) {
        // The bins are few: a short scan beats a search.
        std::size_t i = 0;
        // Example: cc 12 passes 1-5 and 6-10 and stops at 11-15. The i + 1 bound keeps anything
        // beyond in the last bin.
        while (i + 1 < bins.size() && e.cc > bins[i].high)
            ++i;
        ++bins[i].count;
    }
    return bins;
}

std::string binLabel(const ComplexityBin& bin) {
    if (bin.high == INT_MAX)
        return ">" + std::to_string(bin.low - 1);
    return std::to_string(bin.low) + "-" + std::to_string(bin.high);
}

std::vector<FileComplexity> mostComplexFiles(const FunctionTable& table, int count) {
    std::vector<FileComplexity> files(table.fileCount());
    for (int f = 0; f < table.fileCount(); ++f)
        files[f] = {f, INT_MIN, 0};
    for (const FunctionEntry& e : table.entries()) {
        FileComplexity& file = files[e.file];
        file.maxCc = std::max(file.maxCc, e.cc);
        ++file.functions;
    }
    const auto before = [](const FileComplexity& a, const FileComplexity& b) {
        if (a.maxCc != b.maxCc)
            return a.maxCc > b.maxCc;
        if (a.functions != b.functions)
            return a.functions > b.functions;
        // The file index breaks the last tie, so the order is strict and the ranking repeatable.
        return a.file < b.file;
    };
    // A negative count keeps nothing, and a count above the file count keeps every file.
    const std::size_t keep = std::min<std::size_t>(files.size(), std::max(count, 0));
    // Only the kept front is sorted; the rest is cut off by the resize below.
    std::partial_sort(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(keep), files.end(),
                      before);
    files.resize(keep);
    return files;
}

} // namespace kestrum
