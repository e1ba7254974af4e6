// The text output format: titles, separators by column and name length, the
// empty line and the pane text, with either line ending.
#include <gtest/gtest.h>

#include "run/core/columns.h"
#include "run/core/metrics.h"
#include "run/core/text_output.h"
#include "run/core/utf8.h"

namespace kestrum {
namespace {

// Every title of the default order joined by tabs, with a tab after the last one as well; the
// tests that show all fourteen columns start their expected text with it, followed by the line
// ending.
const std::string kAllTitles = "File name\tLines\tEffective\tE%\tComment\tC%\tBlank\tB%\tFunc."
                               "\tavg CC\tmin CC\tmax CC\tclass\tstruct\t";

// In the expected row the name "a.c" (three characters) takes two tabs; after that, Lines,
// Effective, Comment, Blank and Func. cells take two tabs each, while the percentages, the CC
// columns, class and struct take one.
TEST(TextOutput, RowOfShortNameWithAllColumns) {
    const std::vector<std::string> row = {"a.c", "1", "2", "3",  "4",  "5",  "6",
                                          "7",   "8", "9", "10", "11", "12", "13"};
    // The pane text is written after the rows and an empty line, with its own line feeds kept when
    // the ending is kLf.
    const std::string out = formatTextOutput(defaultColumnOrder(), {row}, "REPORT\nEND\n", kLf);
    EXPECT_EQ(out, kAllTitles + "\n" +
                       "a.c\t\t1\t\t2\t\t3\t4\t\t5\t6\t\t7\t8\t\t9\t10\t11\t12\t13\t\n"
                       "\n"
                       "REPORT\nEND\n");
}

// A file name cell paired with the separator expected to follow it.
struct NameCase {
    const char* name;
    const char* separator;
};

// Names of fewer than eight characters, the empty name included, get two tabs; names of eight or
// more get one. A path given as the name cell is written whole.
TEST(TextOutput, FileNameSeparatorByLength) {
    const NameCase cases[] = {
        {"", "\t\t"},
        {"abc.cpp", "\t\t"},           // 7 characters
        {"abcd.cpp", "\t"},            // 8
        {"abcdefghij.cpp", "\t"},      // 14
        {"abcdefghijk.cpp", "\t"},     // 15
        {"/a/very/long/path.c", "\t"}, // full path
    };
    std::string why;
    // "A" gives an order with the file name column only, so each line holds one cell, its
    // separator and the ending.
    const auto order = parseColumnLetters("A", why);
    ASSERT_TRUE(order);
    for (const NameCase& c : cases) {
        std::string line;
        // `line` starts empty on each pass, so the comparison sees only the line appended here.
        appendRowLine(line, *order, {c.name}, kLf);
        EXPECT_EQ(line, std::string(c.name) + c.separator + "\n") << c.name;
    }
}

// File names are bytes. A name counts the characters an editor shows: a
// well-formed UTF-8 sequence is one, every other byte is one on its own.
TEST(TextOutput, CharacterCountOfNameBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t characters;
    };
    // Each expected count follows the rule stated above the test; sequences that are malformed,
    // truncated or out of range count one per byte.
    const Case cases[] = {
        {"ascii", "main.c", 6},
        {"two-byte letters", "\xC3\xA9t\xC3\xA9.c", 5},
        {"three-byte sign", "\xE2\x82\xAC.c", 3},
        {"four-byte sign", "\xF0\x9F\x98\x80.c", 3},
        {"latin-1 byte", "caf\xE9.c", 6},
        {"stray continuation bytes", "\x80\xBF.c", 4},
        {"truncated sequence before ascii", "\xE2\x82.c", 4},
        {"truncated sequence at the end", "a\xF0\x9F\x98", 4},
        {"overlong slash", "\xC0\xAF", 2},
        {"overlong three-byte form", "\xE0\x80\xAF", 3},
        {"encoded surrogate", "\xED\xA0\x80", 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 4},
        {"largest code point", "\xF4\x8F\xBF\xBF", 1},
        {"bytes F5 to FF", "\xF5\xFF", 2},
        {"nul byte", std::string("a\0b", 3), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(characterCount(c.bytes), c.characters) << c.what;
}

// The eight-character threshold applies to the character count rather than the byte count. The
// Lines cell "3" always takes two tabs, so only the name's separator changes between cases.
TEST(TextOutput, FileNameSeparatorCountsCharactersNotBytes) {
    const NameCase cases[] = {
        {"\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xA0\xC3\xA2\xC3\xAE", "\t\t"}, // 7 letters, 14 bytes
        {"\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xA0\xC3\xA2\xC3\xAE\xC3\xB4", "\t"}, // 8 letters
        {"caf\xE9.cp", "\t\t"},                                           // 7, one invalid byte
        {"\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9", "\t"},                       // 8 invalid bytes
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80.cpp", "\t\t"}, // 7, 16 bytes
    };
    std::string why;
    const auto order = parseColumnLetters("AB", why);
    ASSERT_TRUE(order);
    for (const NameCase& c : cases) {
        std::string line;
        appendRowLine(line, *order, {c.name, "3"}, kLf);
        EXPECT_EQ(line, std::string(c.name) + c.separator + "3\t\t\n") << c.name;
    }
}

// With order A D B F C H E J G I, the separators follow the column letter: E%, C%, B% and avg CC
// take one tab, while Lines, Effective, Comment, Blank and Func. take two. The eleven-character
// name takes one.
TEST(TextOutput, SeparatorsFollowTheColumnNotThePosition) {
    std::string why;
    const auto order = parseColumnLetters("ADBFCHEJGI", why);
    ASSERT_TRUE(order);
    std::string line;
    appendRowLine(line, *order, {"name_long.c", "d", "b", "f", "c", "h", "e", "j", "g", "i"}, kLf);
    EXPECT_EQ(line, "name_long.c\td\tb\t\tf\tc\t\th\te\t\tj\tg\t\ti\t\t\n");
}

TEST(TextOutput, HiddenColumnsAreLeftOutOfTitlesAndRows) {
    std::string why;
    const auto order = parseColumnLetters("ABCDGHIJKLMN", why); // no Comment, no C%
    ASSERT_TRUE(order);
    FileMetrics m;
    m.lines = 4;
    m.comments = 3;
    // With fullPath false only the last part of "/x/y.c" is kept. The comment count of 3 goes into
    // the hidden Comment column and appears nowhere.
    const auto cells = rowCells("/x/y.c", m, *order, false);
    const std::string out = formatTextOutput(*order, {cells}, "", kLf);
    EXPECT_EQ(out, "File name\tLines\tEffective\tE%\tBlank\tB%\tFunc.\tavg CC\tmin CC\tmax CC"
                   "\tclass\tstruct\t\n"
                   "y.c\t\t4\t\t0\t\t0\t0\t\t0\t0\t\t0\t0\t0\t0\t0\t\n\n");
}

// With no rows, the titles line is followed directly by the empty line, and the pane text is added
// without a line ending of its own.
TEST(TextOutput, EmptyListGivesTitlesEmptyLineAndPaneText) {
    EXPECT_EQ(formatTextOutput(defaultColumnOrder(), {}, "No files to analyze.", kLf),
              kAllTitles + "\n\nNo files to analyze.");
}

// With kCrLf, each line feed inside the pane text also becomes CR LF, and tabs inside it stay as
// they are; "yyyyyyyy.c" has ten characters, so it takes one tab.
TEST(TextOutput, CrLfEndsEveryLineIncludingThePaneText) {
    std::string why;
    const auto order = parseColumnLetters("AB", why);
    ASSERT_TRUE(order);
    const std::string out =
        formatTextOutput(*order, {{"x.c", "3"}, {"yyyyyyyy.c", "4"}}, "A\n\nB\tC\n", kCrLf);
    EXPECT_EQ(out, "File name\tLines\t\r\n"
                   "x.c\t\t3\t\t\r\n"
                   "yyyyyyyy.c\t4\t\t\r\n"
                   "\r\n"
                   "A\r\n\r\nB\tC\r\n");
}

// kestrum writes its rows straight from the counts; Orbek writes them from
// the list's cells. Both must give the same bytes for every kind of row.
TEST(TextOutput, RowsFromCountsMatchRowsFromCells) {
    const FileMetrics counted{1200, 300, 150, 700, 12, 1, 40, 7, 2, 3};
    // `basic` holds -1 in its last six values and `empty` is value-initialized, so negative and
    // zero cells are compared as well as ordinary counts.
    const FileMetrics basic{9, 2, 1, 6, -1, -1, -1, -1, -1, -1};
    const FileMetrics empty{};
    struct Case {
        const char* letters;
        const char* path;
        bool fullPath;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMN", "/src/a.c", false},
        {"ABCDEFGHIJKLMN", "/src/a.c", true},
        {"ANMLKJIHGFEDCB", "/src/long_file_name.cpp", false},
        {"AL", "/src/caf\xC3\xA9.c", false},
        {"AIB", "/src/two\nlines.c", true},
        {"A", "/src/x.bas", false},
    };
    for (const Case& c : cases) {
        std::string why;
        // The optional is dereferenced without a check, so every letter string in `cases` has to
        // parse.
        const ColumnOrder order = *parseColumnLetters(c.letters, why);
        // Six cases, three metric sets and two endings make 36 comparisons of the line built from
        // counts with the line built from cells.
        for (const FileMetrics& m : {counted, basic, empty}) {
            for (std::string_view eol : {kLf, kCrLf}) {
                std::string fromCells, fromCounts;
                appendRowLine(fromCells, order, rowCells(c.path, m, order, c.fullPath), eol);
                appendFileRowLine(fromCounts, order, c.path, m, c.fullPath, eol);
                EXPECT_EQ(fromCounts, fromCells) << c.letters << " " << c.path;
            }
        }
    }
}

} // namespace
} // namespace kestrum
