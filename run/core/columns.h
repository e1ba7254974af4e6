// The columns of the metrics lists: the one table that describes each file
// metrics column (its letter, heading, value and the names it goes by in every
// output), the fixed layouts of the function and totals lists, and the order in
// which the file metrics columns are shown. Plain data, shared by the desktop
// program and the command line.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrum {

// The counts of one analysed file, copied out of its result record so that the
// record can be released at once.
struct FileMetrics {
    int lines = 0;
    int comments = 0;
    int blanks = 0;
    int effective = 0;
    int functions = 0; // -1 for Visual Basic, as the following fields
    int ccMin = 0;
    int ccMax = 0;
    int ccAvg = 0;
    int classes = 0;
    int structs = 0;

    friend bool operator==(const FileMetrics&, const FileMetrics&) = default;
};

// How the cells of a column are aligned in the lists.
enum class Align : signed char { Left, Right };

// One column of a list layout: its header text and its initial width in pixels.
struct ColumnDef {
    const char* title;
    int width;
    Align align = Align::Left;
};

// What the text output writes after a cell, so that the cells line up under
// eight-character tab stops for the usual sizes of their values.
enum class CellEnd : signed char {
    Tab,
    TwoTabs,
    TwoTabsWhenShort, // two tabs below kShortCellLength characters, one from there
};
inline constexpr int kShortCellLength = 8;

// Everything about one file metrics column. Adding a column is one row of
// kFileColumnTable; the lists, the column chooser, the text output, the
// report, and the command line's usage text, CSV and JSON all follow it.
struct FileColumn {
    char letter = 0;             // "A" to the last letter, in table order
    const char* title = nullptr; // heading in the lists, the chooser and the text output
    int width = 0;               // initial width in the lists, in pixels
    Align align = Align::Left;
    // The column's value: the field, or that field as a percentage of the
    // lines. The file name column has none.
    int FileMetrics::*field = nullptr;
    bool percentOfLines = false;
    // The name of the run total of this column in the FILE METRICS report and
    // the totals list, or null for a column whose values are not summed.
    const char* summedName = nullptr;
    const char* jsonName = nullptr;  // field name of the command line's JSON
    const char* csvName = nullptr;   // heading of the CSV header record
    const char* usageName = nullptr; // short name in the command line's --help
    CellEnd cellEnd = CellEnd::Tab;
    // False for the counts the Visual Basic analyzer does not make (-1 in the
    // record, null in JSON).
    bool basicMeasures = true;
};

// The file metrics columns; the letter of a column is 'A' + its index.
inline constexpr FileColumn kFileColumnTable[] = {
    {.letter = 'A',
     .title = "File name",
     .width = 100,
     .jsonName = "path",
     .csvName = "Path",
     .usageName = "name",
     .cellEnd = CellEnd::TwoTabsWhenShort},
    {.letter = 'B',
     .title = "Lines",
     .width = 45,
     .field = &FileMetrics::lines,
     .summedName = "Lines",
     .jsonName = "lines",
     .csvName = "Lines",
     .usageName = "lines",
     .cellEnd = CellEnd::TwoTabs},
    {.letter = 'C',
     .title = "Effective",
     .width = 60,
     .field = &FileMetrics::effective,
     .summedName = "Effective",
     .jsonName = "effective",
     .csvName = "Effective",
     .usageName = "effective",
     .cellEnd = CellEnd::TwoTabs},
    {.letter = 'D',
     .title = "E%",
     .width = 35,
     .field = &FileMetrics::effective,
     .percentOfLines = true,
     .jsonName = "effective_percent",
     .csvName = "E%",
     .usageName = "E%"},
    {.letter = 'E',
     .title = "Comment",
     .width = 65,
     .field = &FileMetrics::comments,
     .summedName = "Comment",
     .jsonName = "comments",
     .csvName = "Comment",
     .usageName = "comment",
     .cellEnd = CellEnd::TwoTabs},
    {.letter = 'F',
     .title = "C%",
     .width = 35,
     .field = &FileMetrics::comments,
     .percentOfLines = true,
     .jsonName = "comment_percent",
     .csvName = "C%",
     .usageName = "C%"},
    {.letter = 'G',
     .title = "Blank",
     .width = 45,
     .field = &FileMetrics::blanks,
     .summedName = "Blank",
     .jsonName = "blanks",
     .csvName = "Blank",
     .usageName = "blank",
     .cellEnd = CellEnd::TwoTabs},
    {.letter = 'H',
     .title = "B%",
     .width = 35,
     .field = &FileMetrics::blanks,
     .percentOfLines = true,
     .jsonName = "blank_percent",
     .csvName = "B%",
     .usageName = "B%"},
    {.letter = 'I',
     .title = "Func.",
     .width = 45,
     .field = &FileMetrics::functions,
     .summedName = "Functions",
     .jsonName = "functions",
     .csvName = "Func.",
     .usageName = "functions",
     .cellEnd = CellEnd::TwoTabs,
     .basicMeasures = false},
    {.letter = 'J',
     .title = "avg CC",
     .width = 55,
     .field = &FileMetrics::ccAvg,
     .jsonName = "cc_avg",
     .csvName = "avg CC",
     .usageName = "avg CC",
     .basicMeasures = false},
    {.letter = 'K',
     .title = "min CC",
     .width = 55,
     .field = &FileMetrics::ccMin,
     .jsonName = "cc_min",
     .csvName = "min CC",
     .usageName = "min CC",
     .basicMeasures = false},
    {.letter = 'L',
     .title = "max CC",
     .width = 55,
     .field = &FileMetrics::ccMax,
     .jsonName = "cc_max",
     .csvName = "max CC",
     .usageName = "max CC",
     .basicMeasures = false},
    {.letter = 'M',
     .title = "class",
     .width = 45,
     .field = &FileMetrics::classes,
     .summedName = "Class",
     .jsonName = "classes",
     .csvName = "class",
     .usageName = "classes",
     .basicMeasures = false},
    {.letter = 'N',
     .title = "struct",
     .width = 45,
     .field = &FileMetrics::structs,
     .summedName = "Struct",
     .jsonName = "structs",
     .csvName = "struct",
     .usageName = "structs",
     .basicMeasures = false},
};

inline constexpr int kFileColumnCount = static_cast<int>(std::size(kFileColumnTable));
inline constexpr char kLastColumnLetter = static_cast<char>('A' + kFileColumnCount - 1);

// Names of the columns that code refers to one by one; the index of a column
// in the table.
enum Column : int {
    ColFileName = 0, // A
    ColLines,        // B
    ColEffective,    // C
    ColEffectivePct, // D
    ColComment,      // E
    ColCommentPct,   // F
    ColBlank,        // G
    ColBlankPct,     // H
    ColFunctions,    // I
    ColAvgCc,        // J
    ColMinCc,        // K
    ColMaxCc,        // L
    ColClasses,      // M
    ColStructs,      // N
};
static_assert(kFileColumnTable[ColFileName].letter == 'A' &&
                  kFileColumnTable[ColMaxCc].letter == 'L' &&
                  kFileColumnTable[ColStructs].letter == 'N',
              "the column names follow the table");

inline constexpr int kFunctionColumnCount = 6;
inline constexpr int kTotalsColumnCount = 5;

// Layout 0 (file metrics, the heading and width of each table row), layout 1
// (function metrics) and layout 2 (totals).
inline constexpr std::array<ColumnDef, kFileColumnCount> kFileColumns = [] {
    std::array<ColumnDef, kFileColumnCount> defs{};
    for (int i = 0; i < kFileColumnCount; ++i)
        defs[i] = {kFileColumnTable[i].title, kFileColumnTable[i].width, kFileColumnTable[i].align};
    return defs;
}();
extern const std::array<ColumnDef, kFunctionColumnCount> kFunctionColumns;
extern const std::array<ColumnDef, kTotalsColumnCount> kTotalsColumns;

// For each display position, the column shown there, or -1 for an empty
// position. Used positions come first; position 0 always holds the file name.
using ColumnOrder = std::array<signed char, kFileColumnCount>;

// The order with every column shown in table order ("ABCDEFGHIJKLMN").
ColumnOrder defaultColumnOrder();

// Reads the stored "VisibleColumns" text. Empty gives the default order; a
// short text is padded with empty positions and characters after one per
// column are ignored. Stored texts are not trusted: a character other than a
// column letter or "@", or a letter seen before, becomes an empty position (a column shown
// twice would be counted twice in the run totals), used positions are moved
// to the front and the file name is put at position 0.
ColumnOrder columnOrderFromSetting(std::string_view text);

// The "VisibleColumns" text of an order, one character per column ("@" for
// empty positions).
std::string columnOrderSetting(const ColumnOrder& order);

// Strict form for user input (the command line's --columns): column letters
// in either case, each at most once, the first one "A". Returns the order, or
// nothing with `why` set to a one-line reason ("'Z' is not a column letter (A
// to N)", "more than 14 column letters", ...).
std::optional<ColumnOrder> parseColumnLetters(std::string_view letters, std::string& why);

// The number of used (leading, not -1) display positions.
int shownColumnCount(const ColumnOrder& order);

} // namespace kestrum
