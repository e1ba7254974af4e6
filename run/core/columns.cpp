/*
 * Holds the fixed layouts of the function and totals lists, and converts file column orders to and
 * from the stored "VisibleColumns" text and the command line's letters.
 */
#include "run/core/columns.h"

namespace kestrum {

const std::array<ColumnDef, kFunctionColumnCount> kFunctionColumns = {{
    {"Function", 200},
    {"Lines", 50},
    {"Effective", 65},
    {"Comment", 70},
    {"Blank", 55},
    {"Cyc.Cmplx", 75},
}};

const std::array<ColumnDef, kTotalsColumnCount> kTotalsColumns = {{
    {"Metric", 100},
    {"Total", 50},
    {"Average", 70},
    {"Minumum", 70},
    {"Maximum", 70},
}};

ColumnOrder defaultColumnOrder() {
    ColumnOrder order{};
    for (int i = 0; i < kFileColumnCount; ++i)
        order[i] = static_cast<signed char>(i);
    return order;
}

// Example: "ACB@" gives A, C, B and then empty positions. "AC@B" gives the same order, because the
// '@' is skipped rather than kept as a gap.
ColumnOrder columnOrderFromSetting(std::string_view text) {
    if (text.empty())
        return defaultColumnOrder();
    std::array<bool, kFileColumnCount> seen{};
    ColumnOrder order;
    order.fill(-1);
    // The file name always leads; the other letters follow in stored order.
    order[0] = ColFileName;
    seen[ColFileName] = true;
    int next = 1;
    // Characters past one per column are never looked at.
    for (std::size_t i = 0; i < text.size() && i < kFileColumnCount; ++i) {
        // '@' gives -1 and lower-case letters give 32 or more, so both fall out of range and are
        // skipped. A stored 'A' is skipped as already seen.
        const int c = text[i] - 'A';
        if (c < 0 || c >= kFileColumnCount || seen[c])
            continue;
        seen[c] = true;
        order[next++] = static_cast<signed char>(c);
    }
    return order;
}

std::string columnOrderSetting(const ColumnOrder& order) {
    // '@' is the character before 'A', so columnOrderFromSetting reads it back as an empty
    // position.
    std::string text(kFileColumnCount, '@');
    for (int i = 0; i < kFileColumnCount; ++i)
        if (order[i] >= 0)
            text[i] = static_cast<char>('A' + order[i]);
    return text;
}

// Position i takes the i-th letter, so "acb" gives A, C, B. The positions after the last letter
// stay -1.
std::optional<ColumnOrder> parseColumnLetters(std::string_view letters, std::string& why) {
    if (letters.empty()) {
        why = "no column letters given";
        return std::nullopt;
    }
    if (letters.size() > kFileColumnCount) {
        why = "more than " + std::to_string(kFileColumnCount) + " column letters";
        return std::nullopt;
    }
    ColumnOrder order;
    order.fill(-1);
    std::array<bool, kFileColumnCount> seen{};
    for (std::size_t i = 0; i < letters.size(); ++i) {
        char ch = letters[i];
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        const int c = ch - 'A';
        if (c < 0 || c >= kFileColumnCount) {
            why = std::string("'") + letters[i] + "' is not a column letter (A to " +
                  kLastColumnLetter + ")";
            return std::nullopt;
        }
        if (seen[c]) {
            why = std::string("column ") + ch + " is named twice";
            return std::nullopt;
        }
        seen[c] = true;
        order[i] = static_cast<signed char>(c);
    }
    // This is tested after the loop, so a bad or repeated letter is reported before a wrong first
    // letter.
    if (order[0] != ColFileName) {
        why = "the first column must be A (the file name)";
        return std::nullopt;
    }
    return order;
}

// It counts up to the first empty position. It depends on used positions coming first.
int shownColumnCount(const ColumnOrder& order) {
    int n = 0;
    while (n < kFileColumnCount && order[n] >= 0)
        ++n;
    return n;
}

} // namespace kestrum
