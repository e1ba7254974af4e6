// What the views show of a whole run, headless: the function table and its
// sorting and filter, the complexity bins and the files with the most complex
// functions, the Functions view's model, the run chart's bars, the mark of
// rows above the complexity limit, and the tool tips of cut texts.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidgetItem>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FunctionsView.h"
#include "ItemHints.h"
#include "ListViewEx.h"
#include "RunChart.h"
#include "SettingsFixture.h"
#include "TreeViewEx.h"
#include "analysis/function_place.h"
#include "run/core/complexity_bins.h"
#include "run/core/function_table.h"
#include "tarnel.h"

namespace {

// One function as a test describes it, in file order.
struct Fn {
    const char* name;
    int line;
    int cc;
    int lines = 3;
};

// A result record with a function list made the way the analyzer makes it
// (last function first), released with the library's release function.
class FakeResult {
public:
    explicit FakeResult(const std::vector<Fn>& functions) {
        m_result = new mtrc_lines{};
        for (const Fn& fn : functions) {
            auto* record = new tarnel::FunctionRecord{};
            record->name = new char[std::strlen(fn.name) + 1];
            std::strcpy(record->name, fn.name);
            record->lines = fn.lines;
            record->effective = fn.lines - 1;
            record->comments = 0;
            record->blanks = 0;
            record->cc = fn.cc;
            record->startLine = fn.line;
            record->next = m_result->func_list;
            m_result->func_list = record;
        }
        m_result->functions = static_cast<int>(functions.size());
    }
    ~FakeResult() { mtrc_code_Release(m_result); }
    FakeResult(const FakeResult&) = delete;
    FakeResult& operator=(const FakeResult&) = delete;
    const mtrc_lines& operator*() const { return *m_result; }

private:
    mtrc_lines* m_result;
};

void AddFile(kestrum::FunctionTable& table, const char* path, const std::vector<Fn>& functions) {
    FakeResult result(functions);
    table.addFile(path, *result);
}

// Two files: b.c with three functions, a.c with two.
kestrum::FunctionTable SmallRun() {
    kestrum::FunctionTable table;
    AddFile(table, "/src/b.c", {{"parse", 10, 12}, {"emit", 40, 3}, {"Alpha", 55, 51}});
    AddFile(table, "/src/a.c", {{"main", 4, 7}, {"zeta", 20, 12}});
    return table;
}

std::vector<std::string> Names(const kestrum::FunctionTable& table, const std::vector<int>& rows) {
    std::vector<std::string> names;
    for (int r : rows)
        names.emplace_back(table.name(table[r]));
    return names;
}

TEST(FunctionTable, KeepsFunctionsInFileOrderWithTheirLinesAndFiles) {
    const kestrum::FunctionTable table = SmallRun();
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(Names(table, {0, 1, 2, 3, 4}),
              (std::vector<std::string>{"parse", "emit", "Alpha", "main", "zeta"}));
    EXPECT_EQ(table[0].startLine, 10);
    EXPECT_EQ(table[2].startLine, 55);
    EXPECT_EQ(table.filePath(table[1].file), "/src/b.c");
    EXPECT_EQ(table.filePath(table[4].file), "/src/a.c");

    // A file whose result has no function list (Visual Basic, or none asked
    // for) adds neither functions nor a file.
    mtrc_lines none{};
    kestrum::FunctionTable copy = table;
    copy.addFile("/src/form.frm", none);
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_EQ(copy.fileCount(), 2);
}

TEST(FunctionTable, SortsByEveryKindOfColumnAndKeepsTiesInOrder) {
    const kestrum::FunctionTable table = SmallRun();
    struct Case {
        const char* what;
        int column;
        bool descending;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Equal complexities (parse and zeta, 12) keep the table order.
        {"complexity ascending",
         kestrum::FnComplexity,
         false,
         {"emit", "main", "parse", "zeta", "Alpha"}},
        {"complexity descending",
         kestrum::FnComplexity,
         true,
         {"Alpha", "parse", "zeta", "main", "emit"}},
        {"file, then header line",
         kestrum::FnFile,
         false,
         {"main", "zeta", "parse", "emit", "Alpha"}},
        {"file descending", kestrum::FnFile, true, {"Alpha", "emit", "parse", "zeta", "main"}},
        {"name, bytes", kestrum::FnName, false, {"Alpha", "emit", "main", "parse", "zeta"}},
        {"header line", kestrum::FnStartLine, false, {"main", "parse", "zeta", "emit", "Alpha"}},
    };
    for (const Case& c : cases) {
        std::vector<int> rows = kestrum::functionsAtLeast(table, 1);
        kestrum::sortFunctionRows(table, rows, c.column, c.descending);
        EXPECT_EQ(Names(table, rows), c.expected) << c.what;
    }
}

TEST(FunctionTable, SortsNamesByTheirBytesAroundTheFirstEight) {
    // Names equal in their first eight bytes, shorter than eight or ending
    // just there, bytes of 128 and above, and repeated names (which keep
    // their order): the rows must come out as a plain byte order puts them.
    kestrum::FunctionTable table;
    AddFile(table, "/src/a.c",
            {{"abcdefgh", 1, 1},
             {"abcdefg", 2, 1},
             {"abcdefghi", 3, 1},
             {"abcdefgh", 4, 1},
             {"abcdefgg\xff", 5, 1},
             {"abcdefgh\x01", 6, 1},
             {"a", 7, 1}});
    AddFile(table, "/src/b.c",
            {{"\xff", 8, 1},
             {"\x80"
              "abcdefghij",
              9, 1},
             {"abcdefg\xff", 10, 1},
             {"ab", 11, 1},
             {"abcdefgh", 12, 1},
             {"A", 13, 1},
             {"a b", 14, 1},
             {"abcdefghi", 15, 1}});
    for (const bool descending : {false, true}) {
        std::vector<int> rows = kestrum::functionsAtLeast(table, 0);
        std::vector<int> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const std::string_view x = table.name(table[a]);
            const std::string_view y = table.name(table[b]);
            return descending ? y < x : x < y;
        });
        kestrum::sortFunctionRows(table, rows, kestrum::FnName, descending);
        EXPECT_EQ(rows, expected) << (descending ? "descending" : "ascending");
    }
}

TEST(FunctionTable, FilterKeepsFunctionsOfAtLeastTheMinimum) {
    const kestrum::FunctionTable table = SmallRun();
    EXPECT_EQ(kestrum::functionsAtLeast(table, 0).size(), 5u);
    EXPECT_EQ(kestrum::functionsAtLeast(table, 1).size(), 5u);
    EXPECT_EQ(Names(table, kestrum::functionsAtLeast(table, 12)),
              (std::vector<std::string>{"parse", "Alpha", "zeta"}));
    EXPECT_TRUE(kestrum::functionsAtLeast(table, 52).empty());
}

TEST(ComplexityBins, EachComplexityFallsIntoItsBinAndBand) {
    // The edges of every bin, and one value inside the open last bin.
    kestrum::FunctionTable table;
    AddFile(table, "/x.c",
            {{"a", 1, 1},
             {"b", 2, 5},
             {"c", 3, 6},
             {"d", 4, 10},
             {"e", 5, 11},
             {"f", 6, 20},
             {"g", 7, 21},
             {"h", 8, 30},
             {"i", 9, 31},
             {"j", 10, 50},
             {"k", 11, 51},
             {"l", 12, 100},
             {"m", 13, 101},
             {"n", 14, 9999},
             {"o", 15, 15}});
    const std::vector<kestrum::ComplexityBin> bins = kestrum::complexityHistogram(table);
    struct Expected {
        const char* label;
        long long count;
        kestrum::RiskBand band;
    };
    const Expected expected[] = {
        {"1-5", 2, kestrum::RiskLow},        {"6-10", 2, kestrum::RiskLow},
        {"11-15", 2, kestrum::RiskModerate}, {"16-20", 1, kestrum::RiskModerate},
        {"21-30", 2, kestrum::RiskHigh},     {"31-40", 1, kestrum::RiskHigh},
        {"41-50", 1, kestrum::RiskHigh},     {"51-100", 2, kestrum::RiskVeryHigh},
        {">100", 2, kestrum::RiskVeryHigh},
    };
    ASSERT_EQ(bins.size(), std::size(expected));
    for (std::size_t i = 0; i < bins.size(); ++i) {
        EXPECT_EQ(kestrum::binLabel(bins[i]), expected[i].label) << i;
        EXPECT_EQ(bins[i].count, expected[i].count) << expected[i].label;
        EXPECT_EQ(bins[i].band, expected[i].band) << expected[i].label;
    }
    EXPECT_EQ(kestrum::riskBandOf(10), kestrum::RiskLow);
    EXPECT_EQ(kestrum::riskBandOf(11), kestrum::RiskModerate);
    EXPECT_EQ(kestrum::riskBandOf(50), kestrum::RiskHigh);
    EXPECT_EQ(kestrum::riskBandOf(51), kestrum::RiskVeryHigh);
}

TEST(ComplexityBins, MostComplexFilesByLargestFunctionThenByCount) {
    kestrum::FunctionTable table;
    AddFile(table, "/one.c", {{"a", 1, 9}});
    AddFile(table, "/two.c", {{"a", 1, 30}, {"b", 9, 2}});
    AddFile(table, "/three.c", {{"a", 1, 30}});
    AddFile(table, "/four.c", {{"a", 1, 4}, {"b", 5, 60}});
    const auto top = kestrum::mostComplexFiles(table, 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(table.filePath(top[0].file), "/four.c");
    EXPECT_EQ(top[0].maxCc, 60);
    // Equal largest complexity: the file with more functions first.
    EXPECT_EQ(table.filePath(top[1].file), "/two.c");
    EXPECT_EQ(table.filePath(top[2].file), "/three.c");
    EXPECT_EQ(kestrum::mostComplexFiles(table, 10).size(), 4u);
    EXPECT_TRUE(kestrum::mostComplexFiles(kestrum::FunctionTable(), 10).empty());
}

class RunViews : public SettingsTest {};

TEST_F(RunViews, FunctionsModelRowsSortFilterAndMark) {
    const kestrum::FunctionTable table = SmallRun();
    CFunctionsView view;
    QAbstractItemModelTester tester(view.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    view.SetTable(&table);
    CFunctionsModel& model = *view.Model();
    const auto row = [&model](int r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.data(model.index(r, c), Qt::DisplayRole).toString();
        return cells.join(QLatin1Char('|'));
    };
    // The view opens with the most complex functions first.
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(row(0), QStringLiteral("/src/b.c|55|Alpha|3|2|0|0|51"));
    EXPECT_EQ(model.headerData(kestrum::FnComplexity, Qt::Horizontal, Qt::DisplayRole),
              QStringLiteral("Complexity"));

    // A header click sorts; the selection stays on its function.
    view.Table()->selectRow(4); // emit, complexity 3
    view.Table()->horizontalHeader()->setSortIndicator(kestrum::FnName, Qt::AscendingOrder);
    EXPECT_EQ(row(0), QStringLiteral("/src/b.c|55|Alpha|3|2|0|0|51"));
    EXPECT_EQ(row(1), QStringLiteral("/src/b.c|40|emit|3|2|0|0|3"));
    EXPECT_EQ(view.Table()->selectionModel()->selectedRows().value(0).row(), 1);

    // The filter keeps the sort.
    view.MinimumBox()->setValue(12);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(row(0).section(QLatin1Char('|'), 2, 2), QStringLiteral("Alpha"));
    EXPECT_EQ(row(2).section(QLatin1Char('|'), 2, 2), QStringLiteral("zeta"));

    // The mark: above the limit, not at it; 0 turns it off.
    view.SetComplexityLimit(12);
    const auto marked = [&model](int r) {
        return model.data(model.index(r, kestrum::FnName), Qt::BackgroundRole).isValid();
    };
    EXPECT_TRUE(marked(0));  // Alpha, 51
    EXPECT_FALSE(marked(1)); // parse, 12
    EXPECT_FALSE(model.data(model.index(0, kestrum::FnComplexity), Qt::DecorationRole).isNull());
    EXPECT_TRUE(model.data(model.index(0, kestrum::FnName), Qt::DecorationRole).isNull());
    EXPECT_FALSE(
        model.data(model.index(0, kestrum::FnName), Qt::AccessibleDescriptionRole).isNull());
    view.SetComplexityLimit(0);
    EXPECT_FALSE(marked(0));

    // A double-click asks for the function's file.
    QStringList opened;
    QObject::connect(&view, &CFunctionsView::openFileRequested,
                     [&opened](const QString& path) { opened << path; });
    view.ActivateRow(2);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/src/a.c")});

    // A new run replaces the table; none empties the view.
    view.SetTable(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(RunViews, ChartBarsFollowTheBinsInTheirBandColours) {
    kestrum::FunctionTable table;
    AddFile(table, "/src/deep.c", {{"a", 1, 2}, {"b", 5, 3}, {"c", 9, 14}, {"d", 20, 77}});
    AddFile(table, "/src/flat.c", {{"a", 1, 1}});
    CRunChart chart;
    chart.SetTable(table);
    ASSERT_EQ(chart.Bins().size(), 9u);
    EXPECT_EQ(chart.Bins()[0].count, 3);
    EXPECT_EQ(chart.Bins()[2].count, 1);
    EXPECT_EQ(chart.Bins()[7].count, 1);

    // One bar set per band; a bin's count stands only in its band's set.
    auto* series = qobject_cast<QStackedBarSeries*>(chart.Histogram()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), kestrum::kRiskBandCount);
    const QList<QBarSet*> sets = series->barSets();
    EXPECT_EQ(sets[kestrum::RiskLow]->at(0), 3);
    EXPECT_EQ(sets[kestrum::RiskModerate]->at(0), 0);
    EXPECT_EQ(sets[kestrum::RiskModerate]->at(2), 1);
    EXPECT_EQ(sets[kestrum::RiskVeryHigh]->at(7), 1);
    EXPECT_EQ(sets[kestrum::RiskVeryHigh]->color(), CRunChart::BandColour(kestrum::RiskVeryHigh));
    EXPECT_EQ(sets[kestrum::RiskLow]->label(), QStringLiteral("CC 1-10"));

    ASSERT_EQ(chart.TopFiles().size(), 2u);
    EXPECT_EQ(table.filePath(chart.TopFiles()[0].file), "/src/deep.c");

    // Both picture forms come out non-empty and of their kind.
    chart.resize(800, 300);
    const QByteArray png = chart.ImageBytes(false);
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    const QByteArray svg = chart.ImageBytes(true);
    EXPECT_TRUE(svg.contains("<svg"));

    // A run without functions empties the charts.
    chart.SetTable(kestrum::FunctionTable());
    EXPECT_TRUE(chart.TopFiles().empty());
    EXPECT_EQ(chart.Bins()[0].count, 0);
}

TEST_F(RunViews, MetricsRowsAboveTheLimitAreMarkedWhereverMaxCcStands) {
    CListViewEx view;
    view.RebuildColumns();
    QAbstractItemModelTester tester(&view.GetListCtrl(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    CListCtrl& rows = view.GetListCtrl();
    // Rows with max CC (column L at position 11) of 15, 16 and -1 (Visual Basic).
    for (const char* maxCc : {"15", "16", "-1"}) {
        const int r = rows.InsertItem(rows.GetItemCount(), QStringLiteral("f.c"));
        rows.SetItemText(r, kestrum::ColMaxCc, QString::fromLatin1(maxCc));
    }
    const auto marked = [&rows](int r, int column = 3) {
        return rows.data(rows.index(r, column), Qt::BackgroundRole).isValid();
    };
    EXPECT_FALSE(marked(1)); // off until a limit is set
    view.SetComplexityLimit(15);
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
    // The sign stands before the file name only.
    EXPECT_FALSE(rows.data(rows.index(1, 0), Qt::DecorationRole).isNull());
    EXPECT_TRUE(rows.data(rows.index(1, 3), Qt::DecorationRole).isNull());
    view.SetComplexityLimit(0);
    EXPECT_FALSE(marked(1));

    // With max CC hidden the rows cannot be judged and stay unmarked.
    signed char order[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, -1};
    view.SetColumnOrder(order);
    view.RebuildColumns();
    view.SetComplexityLimit(15);
    EXPECT_FALSE(marked(1));
}

// The tool tip a view shows for the item at `index`, or empty.
QString ToolTipAt(QAbstractItemView& view, const QModelIndex& index) {
    // A tip being hidden still reports its text for a moment.
    QToolTip::hideText();
    for (int waited = 0; !QToolTip::text().isEmpty() && waited < 3000; waited += 20)
        QTest::qWait(20);
    const QPoint at = view.visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    return QToolTip::text();
}

TEST_F(RunViews, CutCellsOfTheMetricsListShowTheirWholeText) {
    CListViewEx view;
    view.resize(700, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    CListCtrl& rows = view.GetListCtrl();
    const QString longPath = QStringLiteral("/home/user/projects/") +
                             QString(40, QLatin1Char('x')) + QStringLiteral("/module.c");
    rows.InsertItem(0, longPath);
    rows.InsertItem(1, QStringLiteral("a.c"));
    rows.SetItemText(0, 1, QStringLiteral("12"));
    QApplication::processEvents();
    EXPECT_EQ(ToolTipAt(view, rows.index(0, 0)), longPath);
    EXPECT_EQ(ToolTipAt(view, rows.index(1, 0)), QString());
    EXPECT_EQ(ToolTipAt(view, rows.index(0, 1)), QString());
}

TEST_F(RunViews, ProjectTreeScrollsSidewaysAndShowsCutPathsAsToolTips) {
    CTreeViewEx tree;
    tree.resize(180, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    const QString longPath = QStringLiteral("/home/user/projects/") +
                             QString(60, QLatin1Char('y')) + QStringLiteral("/source.cpp");
    auto* source = new QTreeWidgetItem(QStringList(QStringLiteral("/src/")));
    tree.addTopLevelItem(source);
    auto* cut = new QTreeWidgetItem(QStringList(longPath));
    auto* whole = new QTreeWidgetItem(QStringList(QStringLiteral("b.c")));
    source->addChild(cut);
    source->addChild(whole);
    tree.expandAll();
    QApplication::processEvents();

    // The column is as wide as its widest text, beyond the pane's width.
    EXPECT_GT(tree.header()->sectionSize(0), tree.viewport()->width());
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(ToolTipAt(tree, tree.indexFromItem(cut)), longPath);
    EXPECT_EQ(ToolTipAt(tree, tree.indexFromItem(whole)), QString());

    // Scrolled to the end, the path's start is out of sight: still cut.
    tree.horizontalScrollBar()->setValue(tree.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(ToolTipAt(tree, tree.indexFromItem(cut)), longPath);
    // A pane wide enough shows it whole, with no tool tip and no scrolling.
    tree.resize(2000, 200);
    QApplication::processEvents();
    EXPECT_EQ(tree.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(ToolTipAt(tree, tree.indexFromItem(cut)), QString());
    // Take the items out: they have no records for the tree to release.
    delete tree.takeTopLevelItem(0);
}

} // namespace
