// Row values, run totals, reports and the language choice of the run core.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "run/core/columns.h"
#include "run/core/csv.h"
#include "run/core/language.h"
#include "run/core/metrics.h"
#include "run/core/reports.h"

namespace kestrum {
namespace {

FileMetrics cppFile(int lines, int effective = 0, int comments = 0, int blanks = 0) {
    FileMetrics m;
    m.lines = lines;
    m.effective = effective;
    m.comments = comments;
    m.blanks = blanks;
    return m;
}

FileMetrics vbFile(int lines) {
    FileMetrics m = cppFile(lines);
    m.functions = m.ccMin = m.ccMax = m.ccAvg = m.classes = m.structs = -1;
    return m;
}

struct PercentCase {
    const char* name;
    int count;
    int lines;
    int expected;
};

class Percent : public ::testing::TestWithParam<PercentCase> {};

// percentOf works on a double product and truncates it, so 29 of 100 gives 28 and 57 of 100 gives
// 56, because the product falls just below the whole number; 1 of 3 gives 33.33, cut to 33.
TEST_P(Percent, TruncatesTheDoubleProduct) {
    EXPECT_EQ(percentOf(GetParam().count, GetParam().lines), GetParam().expected);
}

// Each case's name becomes the test's name through the lambda, so a failure names the case; the
// 0-of-0 case must give 0.
INSTANTIATE_TEST_SUITE_P(Cases, Percent,
                         ::testing::Values(PercentCase{"effective_29_of_100_is_28", 29, 100, 28},
                                           PercentCase{"comment_57_of_100_is_56", 57, 100, 56},
                                           PercentCase{"blank_1_of_3_is_33", 1, 3, 33},
                                           PercentCase{"all_lines_is_100", 7, 7, 100},
                                           PercentCase{"no_lines_is_0", 0, 0, 0},
                                           PercentCase{"half_is_50", 50, 100, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// With zero lines every percentage is 0, so the seven line and percent cells read "0" and the six
// cells marked -1 by vbFile (functions, three CC values, classes, structs) pass through as "-1".
TEST(RowValues, VisualBasicFileWithoutLinesShowsZeroPercentAndMinusOnes) {
    const ColumnOrder order = defaultColumnOrder();
    const auto cells = rowCells("/src/x/form1.frm", vbFile(0), order, false);
    const std::vector<std::string> expected = {"form1.frm", "0",  "0",  "0",  "0",  "0",  "0",
                                               "0",         "-1", "-1", "-1", "-1", "-1", "-1"};
    EXPECT_EQ(cells, expected);
}

// Letters AGBD show the file name, Blank, Lines and E% in that order; E% of 29 effective in 100
// lines is 28. With path mode off only the part after the last slash is shown, and a path with no
// slash is shown whole.
TEST(RowValues, CellsFollowTheDisplayOrderAndThePathMode) {
    std::string why;
    const auto order = parseColumnLetters("AGBD", why);
    ASSERT_TRUE(order);
    FileMetrics m = cppFile(100, 29, 5, 7);
    EXPECT_EQ(rowCells("/a/b/file.cpp", m, *order, false),
              (std::vector<std::string>{"file.cpp", "7", "100", "28"}));
    EXPECT_EQ(rowCells("/a/b/file.cpp", m, *order, true),
              (std::vector<std::string>{"/a/b/file.cpp", "7", "100", "28"}));
    EXPECT_EQ(rowCells("nofolder.c", m, *order, false)[0], "nofolder.c");
}

// The minimum starts at the largest int, so the first added file always sets it; the maximum
// starts at 0.
TEST(RunTotals, StartValues) {
    RunTotals t;
    for (const MetricTotal& m : t.metrics) {
        EXPECT_EQ(m.total, 0);
        EXPECT_EQ(m.minimum, 2147483647);
        EXPECT_EQ(m.maximum, 0);
    }
}

// Two files of -1 functions total -2 and set the minimum to -1, but the maximum stays at its start
// value 0, since -1 never exceeds it; the report's average is -2 / 2 = -1.
TEST(RunTotals, TwoVisualBasicFilesGiveFunctionsMinusTwoMinusOneMinusOneZero) {
    const ColumnOrder order = defaultColumnOrder();
    RunTotals t;
    t.addFile(vbFile(10), order);
    t.addFile(vbFile(20), order);
    const MetricTotal& f = t.metrics[SumFunctions];
    EXPECT_EQ(f.total, -2);
    EXPECT_EQ(f.minimum, -1);
    EXPECT_EQ(f.maximum, 0);
    const Report r = fileMetricsReport(t, order, 2);
    EXPECT_NE(r.text.find("\nFunctions\t-2\t-1\t-1\t0\n"), std::string::npos) << r.text;
}

// Order AC shows the file name and Effective only, so Lines (B) is hidden and keeps its start
// values while Effective adds 4.
TEST(RunTotals, HiddenColumnsAreNotAccumulated) {
    std::string why;
    const auto order = parseColumnLetters("AC", why);
    ASSERT_TRUE(order);
    RunTotals t;
    t.addFile(cppFile(10, 4), *order);
    EXPECT_EQ(t.metrics[SumLines].total, 0);
    EXPECT_EQ(t.metrics[SumLines].minimum, 2147483647);
    EXPECT_EQ(t.metrics[SumEffective].total, 4);
}

// Three files of 1,000,000,000 lines total 3,000,000,000, beyond the int range, so the total must
// be a long long; the average is 3e9 / 3.
TEST(RunTotals, TotalsDoNotWrapAroundAtTwoGigalines) {
    // A 32-bit total wrapped to a negative number on very large trees.
    RunTotals t;
    for (int i = 0; i < 3; ++i)
        t.addFile(cppFile(1'000'000'000));
    EXPECT_EQ(t.metrics[SumLines].total, 3'000'000'000LL);
    const Report r = fileMetricsReport(t, defaultColumnOrder(), 3);
    EXPECT_NE(r.text.find("\nLines\t3000000000\t1000000000\t1000000000\t1000000000\n"),
              std::string::npos);
}

// Averages are total / file count, truncated: 40/2 = 20, 26/2 = 13, 7/2 = 3, 5/2 = 2. The rows
// hold the seven metric lines without the heading lines.
TEST(FileMetricsReport, TwoFilesOfTenAndThirtyLines) {
    RunTotals t;
    const ColumnOrder order = defaultColumnOrder();
    t.addFile(cppFile(10, 6, 2, 1), order);
    t.addFile(cppFile(30, 20, 5, 4), order);
    const Report r = fileMetricsReport(t, order, 2);
    EXPECT_EQ(r.text, "FILE METRICS\n\n"
                      "\t~~~~~~~~~ total 2 source file(s) ~~~~~~~~~\n\n"
                      "METRIC\tTOTAL\tAVG\tMIN\tMAX\n"
                      "Lines\t40\t20\t10\t30\n"
                      "Effective\t26\t13\t6\t20\n"
                      "Comment\t7\t3\t2\t5\n"
                      "Blank\t5\t2\t1\t4\n"
                      "Functions\t0\t0\t0\t0\n"
                      "Class\t0\t0\t0\t0\n"
                      "Struct\t0\t0\t0\t0\n");
    ASSERT_EQ(r.rows.size(), 7u);
    EXPECT_EQ(r.rows[0], (std::vector<std::string>{"Lines", "40", "20", "10", "30"}));
    EXPECT_EQ(r.rows[6][0], "Struct");
}

// 31 lines over 3 files is 10.33, shown as 10.
TEST(FileMetricsReport, AverageIsTruncated) {
    RunTotals t;
    for (int lines : {10, 10, 11})
        t.addFile(cppFile(lines));
    const Report r = fileMetricsReport(t, defaultColumnOrder(), 3);
    EXPECT_EQ(r.rows[0], (std::vector<std::string>{"Lines", "31", "10", "10", "11"}));
}

// Only shown columns that are summed get a line, in display order: Blank, Effective and Struct; E%
// is a percentage and avg CC is not summed, so neither appears.
TEST(FileMetricsReport, LinesFollowTheDisplayOrderOfShownColumns) {
    std::string why;
    const auto order = parseColumnLetters("AGDCJN", why); // Blank, E%, Effective, avg CC, struct
    ASSERT_TRUE(order);
    RunTotals t;
    t.addFile(cppFile(10, 5, 0, 3), *order);
    const Report r = fileMetricsReport(t, *order, 1);
    EXPECT_EQ(r.text.substr(r.text.find("METRIC\t")), "METRIC\tTOTAL\tAVG\tMIN\tMAX\n"
                                                      "Blank\t3\t3\t3\t3\n"
                                                      "Effective\t5\t5\t5\t5\n"
                                                      "Struct\t0\t0\t0\t0\n");
    EXPECT_EQ(r.rows.size(), 3u);
}

// With no files the report is a single message and has no rows.
TEST(FileMetricsReport, NoFiles) {
    const Report r = fileMetricsReport(RunTotals{}, defaultColumnOrder(), 0);
    EXPECT_EQ(r.text, "No files to analyze.");
    EXPECT_TRUE(r.rows.empty());
}

// A result record built by hand, with names owned by the test.
struct OwnedResult {
    // Value-initialised, so both lists start null and every count at 0.
    mtrc_lines lines{};
    std::vector<std::unique_ptr<mtrc_func>> funcs;
    std::vector<std::unique_ptr<mtrc_class>> classes;
    // Each record points into one of these strings, so they must not move while the records are in
    // use.
    std::vector<std::string> names;

    // Functions in file order; the list holds the last one first.
    void addFunction(const char* name, int lines_, int effective, int comments, int blanks,
                     int cc) {
        // Reserving room keeps the vector from reallocating for the first 64 names; without it a
        // short string's buffer could move and leave an earlier record's name pointer dangling.
        names.reserve(64);
        names.emplace_back(name);
        // The record's fields go in the order name, lines, comments, blanks, effective, cc, next,
        // which differs from this method's parameter order; the last field links to the current
        // head of the list.
        funcs.push_back(std::make_unique<mtrc_func>(mtrc_func{
            names.back().data(), lines_, comments, blanks, effective, cc, lines.func_list}));
        // The new record becomes the head, so the list runs from the last added function back to
        // the first.
        lines.func_list = funcs.back().get();
        ++lines.functions;
    }
    void addClass(const char* name) {
        names.reserve(64);
        names.emplace_back(name);
        classes.push_back(
            std::make_unique<mtrc_class>(mtrc_class{names.back().data(), lines.class_list}));
        lines.class_list = classes.back().get();
        ++lines.classes;
    }
};

TEST(FunctionReport, ListsTheLastFunctionFirstWithSummary) {
    OwnedResult r;
    r.addFunction("f", 10, 7, 1, 2, 1);
    r.addFunction("g", 12, 9, 0, 1, 4);
    r.addFunction("C::h", 11, 8, 3, 0, 2);
    const Report rep = functionReport("/s/x.cpp", r.lines);
    EXPECT_EQ(rep.text, "FUNCTION METRICS for source code file: /s/x.cpp\n\n"
                        "\t~~~~~~~~~ total 3 function(s) ~~~~~~~~~\t\n\n"
                        "FUNCTION: C::h\nLines\tEffective\tComment\tBlank\tCyc.Complx\n"
                        "11\t8\t3\t0\t2\n\n"
                        "FUNCTION: g\nLines\tEffective\tComment\tBlank\tCyc.Complx\n"
                        "12\t9\t0\t1\t4\n\n"
                        "FUNCTION: f\nLines\tEffective\tComment\tBlank\tCyc.Complx\n"
                        "10\t7\t1\t2\t1\n\n"
                        "\t~~~~~~~~~ Summary for 3 funtion(s) ~~~~~~~~~\t\n\n"
                        "METRIC\tTOTAL\tAVG\tMIN\tMAX\n"
                        "Lines\t33\t11\t10\t12\n"
                        "Effective\t24\t8\t7\t9\n"
                        "Comment\t4\t1\t0\t3\n"
                        "Blank\t3\t1\t0\t2\n"
                        "C.Cmplx.\t7\t2\t1\t4\n");
    ASSERT_EQ(rep.rows.size(), 3u);
    EXPECT_EQ(rep.rows[0], (std::vector<std::string>{"C::h", "11", "8", "3", "0", "2"}));
    EXPECT_EQ(rep.rows[2][0], "f");
}

// The minimum starts at 65535 and only a smaller value replaces it, so a 70000-line function
// leaves it at 65535 while total, average and maximum read 70000.
TEST(FunctionReport, MinimumStartsAt65535AndMaximumAtMinusOne) {
    OwnedResult r;
    r.addFunction("huge", 70000, 1, 0, 0, 1);
    const Report rep = functionReport("p", r.lines);
    EXPECT_NE(rep.text.find("\nLines\t70000\t70000\t65535\t70000\n"), std::string::npos);

    // A counted function without a record: the summary shows the start values.
    OwnedResult counted;
    // Two functions are counted but the list is empty, so the summary divides a total of 0 by 2
    // and keeps the start minimum 65535 and maximum -1.
    counted.lines.functions = 2;
    const Report empty = functionReport("p", counted.lines);
    EXPECT_NE(empty.text.find("\nLines\t0\t0\t65535\t-1\n"), std::string::npos);
    EXPECT_TRUE(empty.rows.empty());
}

TEST(FunctionReport, NoFunctions) {
    OwnedResult r;
    EXPECT_EQ(functionReport("p", r.lines).text, "No functions found...");
    // A count of -1 also yields the message, so the summary never averages over it.
    r.lines.functions = -1; // a Visual Basic result must not be divided by
    EXPECT_EQ(functionReport("p", r.lines).text, "No functions found...");
}

// Classes are listed from the head of the list, so the last added comes first; the name is just
// text here.
TEST(ClassReport, ListsTheLastClassFirst) {
    OwnedResult r;
    r.addClass("EXPORT_API");
    r.addClass("Second");
    EXPECT_EQ(classReport("/s/y.h", r.lines), "CLASS METRICS for source code file: /s/y.h\n\n"
                                              "\t~~~~~~~~~ total 2 class(es) ~~~~~~~~~\t\n\n"
                                              "\nCLASS: Second\nCLASS: EXPORT_API");
    OwnedResult none;
    EXPECT_EQ(classReport("/s/y.h", none.lines), "No classes found...");
}

TEST(PaneTexts, ProgressAndAbort) {
    EXPECT_EQ(progressText(3, 5, "/a/b.c"), "Analyzing...\nProcessing file (3 of 5):\n/a/b.c");
    EXPECT_EQ(cantOpenFileText("/a/b.c"), "Can't open file: /a/b.c. Aborting project analyze!");
}

// A stored order is normalised to 14 characters, with '@' filling each hidden slot after the shown
// letters; the file name A is put first even when missing.
TEST(ColumnOrderSetting, DefaultsPaddingAndUntrustedValues) {
    struct Case {
        const char* stored;
        const char* normalised;
    };
    const Case cases[] = {
        {"", "ABCDEFGHIJKLMN"},
        {"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"},
        {"ABCEFGHIJKLMN", "ABCEFGHIJKLMN@"},     // without D: E% hidden
        {"AB", "AB@@@@@@@@@@@@"},                // short: padded
        {"ABCDEFGHIJKLMNXYZ", "ABCDEFGHIJKLMN"}, // beyond the 14th: ignored
        {"ABZC", "ABC@@@@@@@@@@@"},              // foreign letter dropped
        {"ABBC", "ABC@@@@@@@@@@@"},              // repeated letter dropped
        {"A@B", "AB@@@@@@@@@@@@"},               // gaps closed
        {"BC", "ABC@@@@@@@@@@@"},                // file name always first
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnOrderSetting(columnOrderFromSetting(c.stored)), c.normalised) << c.stored;
}

// Lower-case letters are accepted and stored in upper case; "abd" shows 3 columns. Parsing refuses
// what the setting reader would repair: empty text, a first letter other than A, repeats, foreign
// characters and more than 14 letters.
TEST(ColumnLetters, StrictParsing) {
    std::string why;
    auto order = parseColumnLetters("abd", why);
    ASSERT_TRUE(order);
    EXPECT_EQ(columnOrderSetting(*order), "ABD@@@@@@@@@@@");
    EXPECT_EQ(shownColumnCount(*order), 3);
    for (const char* bad : {"", "BA", "ABB", "AZ", "A1", "ABCDEFGHIJKLMNA"}) {
        why.clear();
        EXPECT_FALSE(parseColumnLetters(bad, why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

// kFileColumns lists titles in letter order A to N; the two other tables are checked at one index
// each.
TEST(ColumnTables, TitlesAndLetters) {
    const char* titles[] = {"File name", "Lines",  "Effective", "E%",    "Comment",
                            "C%",        "Blank",  "B%",        "Func.", "avg CC",
                            "min CC",    "max CC", "class",     "struct"};
    for (int i = 0; i < kFileColumnCount; ++i)
        EXPECT_STREQ(kFileColumns[i].title, titles[i]);
    EXPECT_STREQ(kTotalsColumns[3].title, "Minumum");
    EXPECT_STREQ(kFunctionColumns[5].title, "Cyc.Cmplx");
}

// A row of the column table left half filled still compiles; this fails
// instead. The summed columns are those whose totals the FILE METRICS report
// shows; the titles must differ, as the column chooser finds a column by it.
TEST(ColumnTable, EveryRowIsComplete) {
    // B, C, E, G, I, M and N are Lines, Effective, Comment, Blank, Func., class and struct, the
    // order of the totals checked below.
    const std::string summed = "BCEGIMN";
    std::set<std::string> titles, jsonNames, csvNames;
    for (int i = 0; i < kFileColumnCount; ++i) {
        const FileColumn& c = kFileColumnTable[i];
        SCOPED_TRACE(std::string("column ") + static_cast<char>('A' + i));
        EXPECT_EQ(c.letter, 'A' + i);
        ASSERT_NE(c.title, nullptr);
        ASSERT_NE(c.jsonName, nullptr);
        ASSERT_NE(c.csvName, nullptr);
        ASSERT_NE(c.usageName, nullptr);
        EXPECT_GT(std::strlen(c.title), 0u);
        EXPECT_GT(std::strlen(c.jsonName), 0u);
        EXPECT_GT(std::strlen(c.csvName), 0u);
        EXPECT_GT(std::strlen(c.usageName), 0u);
        EXPECT_GT(c.width, 0);
        // Only the file name column has no field to read.
        EXPECT_EQ(c.field == nullptr, i == ColFileName) << "only the file name has no value";
        EXPECT_EQ(c.summedName != nullptr, summed.find(c.letter) != std::string::npos);
        if (c.summedName != nullptr) {
            EXPECT_GT(std::strlen(c.summedName), 0u);
            EXPECT_FALSE(c.percentOfLines) << "a percentage is not summed";
        }
        // insert reports false for a title already seen, which catches two columns sharing a
        // title, JSON name or CSV name.
        EXPECT_TRUE(titles.insert(c.title).second) << c.title;
        EXPECT_TRUE(jsonNames.insert(c.jsonName).second) << c.jsonName;
        EXPECT_TRUE(csvNames.insert(c.csvName).second) << c.csvName;
    }
    // The summed count must equal the seven letters above, so adding a summed column means
    // updating both.
    EXPECT_EQ(kSummedMetricCount, static_cast<int>(summed.size()));
    EXPECT_STREQ(kFileColumnTable[ColFileName].csvName, "Path");
}

// Each column reads its own field: every count of the record differs, so a
// column wired to a neighbouring field shows the wrong number.
TEST(ColumnTable, EachColumnShowsItsOwnValue) {
    FileMetrics m;
    m.lines = 200;
    m.effective = 150;
    m.comments = 30;
    m.blanks = 20;
    m.functions = 11;
    m.ccAvg = 4;
    m.ccMin = 1;
    m.ccMax = 9;
    m.classes = 2;
    m.structs = 3;
    // Percentages come from lines: 150, 30 and 20 of 200 are 75, 15 and 10.
    EXPECT_EQ(rowCells("/s/a.cpp", m, defaultColumnOrder(), false),
              (std::vector<std::string>{"a.cpp", "200", "150", "75", "30", "15", "20", "10", "11",
                                        "4", "1", "9", "2", "3"}));
    RunTotals t;
    // Called without an order, as the hidden-column test shows is otherwise needed, yet every
    // summed metric is accumulated here.
    t.addFile(m);
    std::vector<long long> totals;
    for (const MetricTotal& metric : t.metrics)
        totals.push_back(metric.total);
    EXPECT_EQ(totals, (std::vector<long long>{200, 150, 30, 20, 11, 2, 3}));
    // An index outside 0 to 13 gives 0.
    EXPECT_EQ(columnValue(m, -1), 0);
    EXPECT_EQ(columnValue(m, kFileColumnCount), 0);
}

TEST(ColumnLetters, MessagesNameTheLettersAndTheirCount) {
    const struct {
        const char* letters;
        const char* why;
    } cases[] = {
        {"AZ", "'Z' is not a column letter (A to N)"},
        {"a@", "'@' is not a column letter (A to N)"},
        {"ABCDEFGHIJKLMNA", "more than 14 column letters"},
        {"AbB", "column B is named twice"},
        {"B", "the first column must be A (the file name)"},
    };
    // Each refusal explains itself in its own words, naming the letter at fault or the count of
    // 14.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(parseColumnLetters(c.letters, why));
        EXPECT_EQ(why, c.why) << c.letters;
    }
}

struct LanguageCase {
    const char* name;
    const char* cppExts;
    const char* cExts;
    const char* vbExts;
    int defaultLanguage;
    const char* path;
    int expected;
};

class ByExtension : public ::testing::TestWithParam<LanguageCase> {};

// Lists are checked C++, then C, then VB, and the last list that matches wins, so ".h" in both the
// C++ and C lists is C (1). Entries written with a space after the semicolon do not match, so ".h"
// falls to the default. An empty list matches a path ending in a dot, and a path shorter than an
// extension gets the default.
TEST_P(ByExtension, ChoosesTheLastMatchingList) {
    const LanguageCase& c = GetParam();
    const LanguageTables t = makeLanguageTables(c.cppExts, c.cExts, c.vbExts, c.defaultLanguage);
    EXPECT_EQ(chooseLanguage(LangModeByExtension, t, c.path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ByExtension,
    ::testing::Values(
        LanguageCase{"h_is_cpp", "CPP;HPP;H", "C", "BAS;FRM", 0, "/s/x.h", 0},
        LanguageCase{"c_is_c", "CPP;HPP;H", "C", "BAS;FRM", 0, "/s/x.c", 1},
        LanguageCase{"frm_is_vb", "CPP;HPP;H", "C", "BAS;FRM", 0, "/s/x.frm", 2},
        LanguageCase{"txt_gets_default", "CPP;HPP;H", "C", "BAS;FRM", 1, "/s/x.txt", 1},
        LanguageCase{"c_list_with_h_wins_over_cpp", "CPP;HPP;H", "C;H", "BAS;FRM", 0, "/s/x.h", 1},
        LanguageCase{"dialog_lists_leave_h_unmatched", "CPP; HPP", "C", "BAS; FRM", 2, "/s/x.h", 2},
        LanguageCase{"case_of_path_ignored", "cpp", "c", "bas", 0, "/s/X.Bas", 2},
        LanguageCase{"empty_list_matches_final_dot", "", "C", "", 1, "/s/x.", 2},
        LanguageCase{"short_path_never_matches", "LONGEXT", "C", "BAS", 1, "t", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Modes 0, 1 and 2 return their own language whatever the extension.
TEST(Language, FixedModesIgnoreTheExtension) {
    const LanguageTables t = makeLanguageTables("CPP", "C", "BAS", 0);
    EXPECT_EQ(chooseLanguage(LangModeCpp, t, "x.bas"), 0);
    EXPECT_EQ(chooseLanguage(LangModeC, t, "x.bas"), 1);
    EXPECT_EQ(chooseLanguage(LangModeVb, t, "x.c"), 2);
}

// A stored mode that is not a language (by extension, or a value some other
// version wrote) chooses by extension; a code out of range is named as C++,
// the language the library reads it in.
TEST(Language, ModesOutOfRangeChooseByExtensionAndCodesAreNamed) {
    // The default language here is C, so an unmatched ".txt" gives C while ".bas" matches the VB
    // list.
    const LanguageTables t = makeLanguageTables("CPP", "C", "BAS", LangModeC);
    for (int mode : {-1, 3, 4, 99}) {
        EXPECT_EQ(chooseLanguage(mode, t, "x.bas"), LangModeVb) << mode;
        EXPECT_EQ(chooseLanguage(mode, t, "x.txt"), LangModeC) << mode;
    }
    const struct {
        int code;
        const char* name;
    } names[] = {{0, "cpp"}, {1, "c"}, {2, "vb"}, {3, "cpp"}, {-1, "cpp"}};
    for (const auto& n : names)
        EXPECT_STREQ(languageName(n.code), n.name) << n.code;
}

TEST(Language, FirstUseDefaultsOnlyWhenAllThreeAreEmpty) {
    // One non-empty list is enough to keep the first-use lists unused.
    EXPECT_TRUE(needsFirstUseExts("", "", ""));
    EXPECT_FALSE(needsFirstUseExts("C", "", ""));
    EXPECT_STREQ(kFirstUseCppExts, "CPP;HPP;H");
}

// A field is quoted when it holds a comma, a quote, a CR or an LF anywhere
// (inner quotes doubled), and left as it is otherwise, whatever else it holds.
TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
    // A null written text means the field is expected back unchanged, NUL included.
    const struct {
        std::string_view field;
        const char* written;
    } cases[] = {
        {"", ""},
        {"plain name; tab\there", "plain name; tab\there"},
        {std::string_view("nul\0byte", 8), nullptr}, // as it stands, the NUL kept
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\rend", "\"line\rend\""},
        {"last\n", "\"last\n\""},
        {",", "\",\""},
    };
    for (const auto& c : cases) {
        // The output starts as "x" to show the field is appended, not written over.
        std::string out = "x";
        appendCsvField(out, c.field);
        const std::string expected = c.written ? std::string(c.written) : std::string(c.field);
        EXPECT_EQ(out, "x" + expected) << c.field;
    }
}

} // namespace
} // namespace kestrum
