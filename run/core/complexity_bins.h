// What the run chart shows, computed without widgets: how the complexities
// of a run's functions are distributed, in bins that never straddle a risk
// band, and which files hold the most complex functions.
#pragma once

#include <string>
#include <vector>

#include "run/core/function_table.h"

namespace kestrum {

// The usual risk bands of cyclomatic complexity.
enum RiskBand : int {
    RiskLow = 0,      // 1 to 10
    RiskModerate = 1, // 11 to 20
    RiskHigh = 2,     // 21 to 50
    RiskVeryHigh = 3, // above 50
};
inline constexpr int kRiskBandCount = 4;

RiskBand riskBandOf(int cc);
// "1-10", "11-20", "21-50", ">50".
const char* riskBandLabel(RiskBand band);

// One bar of the histogram: the functions whose complexity lies in [low, high].
struct ComplexityBin {
    int low;
    int high; // INT_MAX for the last, open bin
    long long count;
    RiskBand band;
};

// The bins 1-5, 6-10, 11-15, 16-20, 21-30, 31-40, 41-50, 51-100 and >100
// with the number of functions in each. A complexity below 1 (which the
// analyzer never gives) counts in the first bin.
std::vector<ComplexityBin> complexityHistogram(const FunctionTable& table);

// The label of a bin: "1-5", ">100".
std::string binLabel(const ComplexityBin& bin);

// A file and the largest complexity among its functions.
struct FileComplexity {
    int file;  // index into the table's files
    int maxCc; // largest complexity of its functions
    int functions;
};

// The `count` files with the largest maximum complexity, largest first; ties
// go to the file with more functions, then to the earlier file of the run.
std::vector<FileComplexity> mostComplexFiles(const FunctionTable& table, int count);

} // namespace kestrum
