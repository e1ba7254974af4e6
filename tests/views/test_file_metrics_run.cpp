// The File metrics run through the main window, headless, on real files in a
// temporary folder: the rows and their percentages, Visual Basic values, the
// report and its list after hidden or reordered columns, the language by
// extension, unticked sources, stopping, aborting, empty trees, the progress
// text, the commands that a run disables, and the list's own commands.
#include "CustomizeDlg.h"
#include "ListViewEx.h"
#include "MainFrm.h"
#include "Orbek.h"
#include "Resource.h"
#include "ScriptedPlatform.h"
#include "SettingsFixture.h"
#include "TotalsView.h"
#include "TreeViewEx.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QMap>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "tarnel.h"

namespace {

// Text of `count` lines, each `line` followed by a line feed.
QByteArray Lines(const char* line, int count) {
    // With an empty `line`, the result is `count` bare line feeds; for example, Lines("", 71) is
    // 71 blank lines.
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += line;
        text += '\n';
    }
    return text;
}

// Each test starts its own application through Start and writes its files into m_dir, which is
// removed with the fixture.
class FileMetricsRun : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Tree items point at the records in m_records, so the items are deleted first, then the
    // application, and only then the records and the path buffers made with new[].
    void TearDown() override {
        if (m_app != nullptr) {
            // The records are this test's: take the items out before the window goes.
            CTreeViewEx* tree = m_app->MainFrame()->ProjectTree();
            while (tree->topLevelItemCount() > 0) {
                delete tree->takeTopLevelItem(0);
            }
        }
        m_app.reset();
        for (FileRecord* record : m_records) {
            delete[] record->path;
            delete record;
        }
    }

    CMainFrame& Start() {
        // Waiting until the window is exposed lets the later isVisible checks on the progress bar
        // mean something.
        m_app = std::make_unique<COrbekApp>(m_platform);
        EXPECT_TRUE(m_app->InitInstance({}));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_app->MainFrame()));
        CMainFrame& frame = *m_app->MainFrame();
        // AtPump counts on events being handled once after each file.
        frame.SetPumpInterval(0); // let events through after every file
        return frame;
    }

    // Writes a file into the temporary folder; returns its full path.
    QString Write(const QString& name, const QByteArray& text) {
        // WriteOnly truncates an existing file. The QFile closes when it goes out of scope, so the
        // text is on disk before the run reads it.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // A source item with one file item per path, all ticked unless listed.
    QTreeWidgetItem* AddSource(CMainFrame& frame, const QStringList& paths,
                               bool sourceChecked = true, const QList<int>& unticked = {}) {
        auto* source = new QTreeWidgetItem(QStringList(m_dir.path() + QLatin1Char('/')));
        source->setFlags(source->flags() | Qt::ItemIsUserCheckable);
        source->setCheckState(0, sourceChecked ? Qt::Checked : Qt::Unchecked);
        frame.ProjectTree()->addTopLevelItem(source);
        for (int i = 0; i < paths.size(); ++i) {
            const QByteArray bytes = QFile::encodeName(paths[i]);
            // The buffer holds the encoded name plus its terminator, and the size is taken from
            // the file on disk when the item is made.
            auto* record = new FileRecord{new char[bytes.size() + 1], 0, nullptr};
            std::memcpy(record->path, bytes.constData(), bytes.size() + 1);
            record->size = static_cast<int>(QFileInfo(paths[i]).size());
            m_records.push_back(record);
            auto* file = new QTreeWidgetItem(QStringList(QFileInfo(paths[i]).fileName()));
            file->setFlags(file->flags() | Qt::ItemIsUserCheckable);
            file->setCheckState(0, unticked.contains(i) ? Qt::Unchecked : Qt::Checked);
            // The record travels with the tree item; a run reads the records of ticked items, and
            // each list row keeps the record it came from.
            CTreeViewEx::SetRecord(file, record);
            source->addChild(file);
        }
        return source;
    }

    static CListCtrl& Rows(CMainFrame& frame) { return frame.MetricsList()->GetListCtrl(); }
    static CListCtrl& TotalsRows(CMainFrame& frame) {
        return frame.TotalsPane()->GetList()->GetListCtrl();
    }

    // Row r of a list as its texts from position 0 on.
    static QStringList Row(CListCtrl& list, int r) {
        QStringList cells;
        for (int k = 0; k < list.columnCount(); ++k) {
            cells << list.GetItemText(r, k);
        }
        while (!cells.isEmpty() && cells.back().isEmpty()) {
            cells.removeLast();
        }
        return cells;
    }

    static QStringList ItemTexts(CListCtrl& list) {
        QStringList texts;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            texts << list.GetItemText(r, 0);
        }
        return texts;
    }

    // Performs `action` at the pump that follows file `after` of the run
    // (counting from 1): each pump delivers one posted step, which posts the next.
    static void AtPump(CMainFrame& frame, int after, std::function<void()> action) {
        // Each queued step either performs the action when its count equals `after` or queues the
        // next step while a run is going on; with after=3, the first two deliveries only repost.
        // If the run ends sooner, the chain stops and the action never runs.
        PostStep(&frame, 1, after, std::move(action));
    }
    static void PostStep(CMainFrame* frame, int pump, int after, std::function<void()> action) {
        QMetaObject::invokeMethod(
            frame,
            [frame, pump, after, action] {
                if (pump == after) {
                    action();
                } else if (frame->IsRunning()) {
                    PostStep(frame, pump + 1, after, action);
                }
            },
            Qt::QueuedConnection);
    }

    // The command returns only when the run has ended, because events are handled inside it.
    void Run(CMainFrame& frame) { frame.OnCommand(ID_FILE_METRICS); }

    QTemporaryDir m_dir;
    CScriptedPlatform m_platform;
    std::unique_ptr<COrbekApp> m_app;
    std::vector<FileRecord*> m_records;
};

// The expected values are 28 for 29 effective lines of 100 and 56 for 57 comment lines of 100,
// while 71 blanks of 100 give 71; 2 of 3 gives 66 and 1 of 3 gives 33.
TEST_F(FileMetricsRun, PercentagesAreTruncatedNotRounded) {
    CMainFrame& frame = Start();
    // 29 effective of 100 lines, 57 comment lines of 100, 1 blank of 3.
    const QString e = Write("e.cpp", Lines("int a;", 29) + Lines("", 71));
    const QString c = Write("c.cpp", Lines("// note", 57) + Lines("int b;", 43));
    const QString b = Write("b.cpp", "int a;\n\nint b;\n");
    AddSource(frame, {e, c, b});
    Run(frame);

    CListCtrl& rows = Rows(frame);
    ASSERT_EQ(rows.GetItemCount(), 3);
    // File name, Lines, Effective, E%, Comment, C%, Blank, B%, Func., CCs, class, struct.
    EXPECT_EQ(Row(rows, 0), QStringList({"e.cpp", "100", "29", "28", "0", "0", "71", "71", "0", "0",
                                         "0", "0", "0", "0"}));
    EXPECT_EQ(Row(rows, 1), QStringList({"c.cpp", "100", "43", "43", "57", "56", "0", "0", "0", "0",
                                         "0", "0", "0", "0"}));
    EXPECT_EQ(Row(rows, 2), QStringList({"b.cpp", "3", "2", "66", "0", "0", "1", "33", "0", "0",
                                         "0", "0", "0", "0"}));
    // Rows keep the order in which the files were added, and each row holds that file's record.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rows.GetItemData(r), m_records[r]);
    }
    EXPECT_EQ(frame.MessageText(), "Ready");
    EXPECT_FALSE(frame.ProgressBar()->isVisible());
    EXPECT_TRUE(frame.ProjectTree()->isEnabled());
}

TEST_F(FileMetricsRun, ReportOfTwoFilesAndItsListRows) {
    CMainFrame& frame = Start();
    const QString a = Write("a.cpp", Lines("int a;", 10));
    const QString b = Write("b.cpp", Lines("int b;", 30));
    AddSource(frame, {a, b});
    Run(frame);

    // Total 10+30=40, average 40/2=20, minimum 10, maximum 30. Every line is code, so Effective
    // repeats Lines.
    EXPECT_EQ(frame.TotalsPane()->GetText(), "FILE METRICS\n\n"
                                             "\t~~~~~~~~~ total 2 source file(s) ~~~~~~~~~\n\n"
                                             "METRIC\tTOTAL\tAVG\tMIN\tMAX\n"
                                             "Lines\t40\t20\t10\t30\n"
                                             "Effective\t40\t20\t10\t30\n"
                                             "Comment\t0\t0\t0\t0\n"
                                             "Blank\t0\t0\t0\t0\n"
                                             "Functions\t0\t0\t0\t0\n"
                                             "Class\t0\t0\t0\t0\n"
                                             "Struct\t0\t0\t0\t0\n");
    CListCtrl& totals = TotalsRows(frame);
    EXPECT_EQ(frame.TotalsPane()->GetList()->GetColumnCount(), 5); // layout 2
    ASSERT_EQ(totals.GetItemCount(), 7);
    EXPECT_EQ(Row(totals, 0), QStringList({"Lines", "40", "20", "10", "30"}));
    EXPECT_EQ(ItemTexts(totals), QStringList({"Lines", "Effective", "Comment", "Blank", "Functions",
                                              "Class", "Struct"}));
    // Totals rows stand for metrics rather than files, so they carry no record.
    EXPECT_EQ(totals.GetItemData(0), nullptr);
}

TEST_F(FileMetricsRun, AverageIsTruncated) {
    CMainFrame& frame = Start();
    AddSource(frame, {Write("a.c", Lines("x;", 10)), Write("b.c", Lines("x;", 10)),
                      Write("c.c", Lines("x;", 11))});
    Run(frame);
    // 31/3 is 10.33, and the average shows 10.
    EXPECT_EQ(Row(TotalsRows(frame), 0), QStringList({"Lines", "31", "10", "10", "11"}));
}

TEST_F(FileMetricsRun, VisualBasicRowsAndTotals) {
    CMainFrame& frame = Start();
    // The language is switched to Visual Basic before the run; the empty file gives -1 in Func.
    // and in every column after it.
    frame.OnCommand(ID_LANG_VB);
    AddSource(frame, {Write("empty.bas", ""), Write("one.bas", "Dim a\n")});
    Run(frame);

    CListCtrl& rows = Rows(frame);
    ASSERT_EQ(rows.GetItemCount(), 2);
    EXPECT_EQ(Row(rows, 0), QStringList({"empty.bas", "0", "0", "0", "0", "0", "0", "0", "-1", "-1",
                                         "-1", "-1", "-1", "-1"}));
    // The maximum starts at 0, so two files of -1 functions keep it there.
    const QStringList functions = Row(TotalsRows(frame), 4);
    // The total -2 is the sum of the two files' -1, the average and minimum are -1, and the
    // maximum is 0.
    EXPECT_EQ(functions, QStringList({"Functions", "-2", "-1", "-1", "0"}));
    EXPECT_TRUE(frame.TotalsPane()->GetText().contains("Functions\t-2\t-1\t-1\t0\n"));
}

struct ColumnsCase {
    const char* name;
    const char* visibleColumns;
    QStringList header;     // titles of the shown columns, in display order
    QStringList rowOfFile;  // the row of a file of 4 lines: 3 code, 1 blank
    QStringList reportRows; // item texts of the totals list
};

class HiddenAndReorderedColumns : public FileMetricsRun,
                                  public ::testing::WithParamInterface<ColumnsCase> {};

TEST_P(HiddenAndReorderedColumns, RowsAndReportFollowTheDisplayOrder) {
    const ColumnsCase& c = GetParam();
    // The order is stored before Start so that the list reads it when it is created.
    Store("VisibleColumns", c.visibleColumns);
    CMainFrame& frame = Start();
    // Four lines, three of them code and one blank, give E% 75 and B% 25.
    AddSource(frame, {Write("f.cpp", "int a;\n\nint b;\nint c;\n")});
    Run(frame);

    CListViewEx& view = *frame.MetricsList();
    QStringList header;
    for (int k = 0; k < view.GetListCtrl().columnCount(); ++k) {
        if (!view.isColumnHidden(k)) {
            header << view.GetListCtrl().headerData(k, Qt::Horizontal, Qt::DisplayRole).toString();
        }
    }
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(Row(Rows(frame), 0), c.rowOfFile);
    EXPECT_EQ(ItemTexts(TotalsRows(frame)), c.reportRows);
    // The report's metric lines come in the same order as the list rows.
    QStringList reportLabels;
    // The first five report lines are the title, an empty line, the total line, another empty line
    // and the METRIC header; the label is the text before the first tab.
    for (const QString& line : frame.TotalsPane()->GetText().split('\n').mid(5)) {
        if (!line.isEmpty()) {
            reportLabels << line.section('\t', 0, 0);
        }
    }
    EXPECT_EQ(reportLabels, c.reportRows);
}

// Percentage columns have no report line, so "percentages_only" has no totals rows at all, and
// with Lines hidden there is no Lines row.
INSTANTIATE_TEST_SUITE_P(
    Columns, HiddenAndReorderedColumns,
    ::testing::Values(
        ColumnsCase{"lines_hidden",
                    "ACDEFGHIJKLMN",
                    {"File name", "Effective", "E%", "Comment", "C%", "Blank", "B%", "Func.",
                     "avg CC", "min CC", "max CC", "class", "struct"},
                    {"f.cpp", "3", "75", "0", "0", "1", "25", "0", "0", "0", "0", "0", "0"},
                    {"Effective", "Comment", "Blank", "Functions", "Class", "Struct"}},
        ColumnsCase{"blank_before_lines",
                    "AGBC",
                    {"File name", "Blank", "Lines", "Effective"},
                    {"f.cpp", "1", "4", "3"},
                    {"Blank", "Lines", "Effective"}},
        ColumnsCase{"percentages_only",
                    "AHDF",
                    {"File name", "B%", "E%", "C%"},
                    {"f.cpp", "25", "75", "0"},
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LanguageCase {
    const char* name;
    const char* cExts;   // nullptr: not stored
    const char* cppExts; // nullptr: not stored
    const char* vbExts;  // nullptr: not stored
    int defaultLanguage;
    // The language each of x.h, x.c, x.frm, x.txt was analysed in.
    std::vector<const char*> languages;
};

class LanguageByExtension : public FileMetricsRun,
                            public ::testing::WithParamInterface<LanguageCase> {};

// "// x" tells the languages apart: a comment line in C++, code in C, and in
// Visual Basic code of a file without functions (-1).
const char* LanguageOfRow(const QStringList& row) {
    // In the default order, cell 8 is Func. and cell 4 is Comment.
    if (row.value(8) == "-1") {
        return "vb";
    }
    return row.value(4) == "1" ? "cpp" : "c";
}

TEST_P(LanguageByExtension, EachFileGetsTheLanguageOfTheLastMatchingList) {
    const LanguageCase& c = GetParam();
    // With no lists stored, the run writes the first-use lists, which the check below expects.
    if (c.cExts != nullptr) {
        Store("C_Def_Exts", c.cExts);
        Store("CPP_Def_Exts", c.cppExts);
        Store("VB_Def_Exts", c.vbExts);
    }
    Store("Def_Def_Exts", c.defaultLanguage);
    CMainFrame& frame = Start();
    // The language is chosen from each file's extension, and x.txt, which matches no list, gets
    // the stored default language: 0 for C++, 1 for C, 2 for Visual Basic.
    frame.OnCommand(ID_LANG_BY_EXT);
    AddSource(frame, {Write("x.h", "// x\n"), Write("x.c", "// x\n"), Write("x.frm", "// x\n"),
                      Write("x.txt", "// x\n")});
    Run(frame);

    ASSERT_EQ(Rows(frame).GetItemCount(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_STREQ(LanguageOfRow(Row(Rows(frame), r)), c.languages[r]) << "row " << r;
    }
    if (c.cExts == nullptr) {
        // The first-use lists were written.
        EXPECT_EQ(Stored("C_Def_Exts").toString(), "C");
        EXPECT_EQ(Stored("CPP_Def_Exts").toString(), "CPP;HPP;H");
        EXPECT_EQ(Stored("VB_Def_Exts").toString(), "BAS;FRM");
    } else {
        EXPECT_EQ(Stored("C_Def_Exts").toString(), c.cExts);
    }
    // Index 1 holds the C list, which has two entries only for "C;H". In "dialog_first_lists", H
    // appears in no list, so x.h falls to the default language.
    EXPECT_EQ(frame.LanguageExtensions(1).size(),
              c.cExts != nullptr && std::strchr(c.cExts, ';') ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LanguageByExtension,
    ::testing::Values(
        LanguageCase{
            "first_use_lists_default_c", nullptr, nullptr, nullptr, 1, {"cpp", "c", "vb", "c"}},
        LanguageCase{
            "first_use_lists_default_vb", nullptr, nullptr, nullptr, 2, {"cpp", "c", "vb", "vb"}},
        LanguageCase{
            "c_list_names_h_too", "C;H", "CPP;HPP;H", "BAS;FRM", 0, {"c", "c", "vb", "cpp"}},
        LanguageCase{
            "dialog_first_lists", "C", "CPP; HPP", "BAS; FRM", 2, {"vb", "c", "vb", "vb"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileMetricsRun, ByExtensionTablesAreReplacedByTheNextRun) {
    CMainFrame& frame = Start();
    frame.OnCommand(ID_LANG_BY_EXT);
    AddSource(frame, {Write("x.c", "// x\n")});
    Run(frame);
    // Index 0 holds the C++ list; the entries are kept with a leading dot, as ".CXX" shows.
    EXPECT_EQ(frame.LanguageExtensions(0).size(), 3u); // CPP;HPP;H
    Store("CPP_Def_Exts", "CXX");
    // The lists are read again at the start of each run, so the value stored between runs replaces
    // the table.
    Run(frame);
    ASSERT_EQ(frame.LanguageExtensions(0).size(), 1u);
    EXPECT_EQ(frame.LanguageExtensions(0)[0], ".CXX");
}

TEST_F(FileMetricsRun, UncheckedSourceAndUncheckedFilesAreNotTaken) {
    CMainFrame& frame = Start();
    const QString a = Write("a.cpp", Lines("int a;", 1));
    const QString b = Write("b.cpp", Lines("int b;", 2));
    const QString c = Write("c.cpp", Lines("int c;", 4));
    // File 0 of the first source is unticked, and the whole second source is unticked, so only
    // b.cpp with its two lines is measured.
    AddSource(frame, {a, b}, /*sourceChecked=*/true, /*unticked=*/{0});
    AddSource(frame, {c}, /*sourceChecked=*/false);
    Run(frame);
    EXPECT_EQ(ItemTexts(Rows(frame)), QStringList({"b.cpp"}));
    EXPECT_TRUE(frame.TotalsPane()->GetText().contains("total 1 source file(s)"));
    EXPECT_EQ(Row(TotalsRows(frame), 0), QStringList({"Lines", "2", "2", "2", "2"}));
}

TEST_F(FileMetricsRun, ProgressTextOfTheThirdOfFiveFiles) {
    CMainFrame& frame = Start();
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        // Each line "int a;\n" is seven bytes, and file i holds i lines, so the five files hold
        // 1+2+3+4+5=15 lines, which is the bar's maximum of 105 bytes.
        paths << Write(QStringLiteral("f%1.cpp").arg(i), Lines("int a;", i));
    }
    AddSource(frame, paths);
    QString seen;
    bool treeEnabled = true;
    bool progressShown = false;
    int progress = -1;
    AtPump(frame, 3, [&] {
        seen = frame.TotalsPane()->GetText();
        treeEnabled = frame.ProjectTree()->isEnabled();
        progressShown = frame.ProgressBar()->isVisible();
        progress = frame.ProgressBar()->value();
    });
    Run(frame);
    // The progress text names the file by its full path.
    EXPECT_EQ(seen, "Analyzing...\nProcessing file (3 of 5):\n" + paths[2]);
    EXPECT_FALSE(treeEnabled);
    EXPECT_TRUE(progressShown);
    // The bar measures bytes: the first three files hold 1 + 2 + 3 lines of 7 bytes.
    EXPECT_EQ(progress, 6 * 7);
    EXPECT_EQ(frame.ProgressBar()->maximum(), 15 * 7);
}

// The functions of a run, made on a thread beside it or by the run itself,
// are those of exactly the files that got a row: after a whole run, a stop
// and an abort at a file that cannot be read.
TEST_F(FileMetricsRun, FunctionTableHoldsTheFilesWithRowsEitherWay) {
    CMainFrame& frame = Start();
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        // Each file defines one function, fN, so the number of functions equals the number of
        // files that got a row.
        paths << Write(QStringLiteral("f%1.cpp").arg(i),
                       "int f" + QByteArray::number(i) + "()\n{\n    return 0;\n}\n");
    }
    AddSource(frame, paths);
    const auto lastName = [&frame] {
        const kestrum::FunctionTable& table = frame.Functions();
        // When the table is empty, the last name is an empty string.
        return table.empty() ? std::string() : std::string(table.name(table[table.size() - 1]));
    };
    for (bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "beside the run" : "in the run");
        frame.SetFunctionTableBesideRun(beside);
        Run(frame);
        EXPECT_EQ(frame.Functions().size(), 6U);
        EXPECT_EQ(frame.Functions().fileCount(), 6);
        EXPECT_EQ(lastName(), "f5");

        // A second File metrics command during the run stops it after the third file.
        AtPump(frame, 3, [&] { frame.OnCommand(ID_FILE_METRICS); });
        Run(frame);
        EXPECT_EQ(Rows(frame).GetItemCount(), 3);
        EXPECT_EQ(frame.Functions().size(), 3U);
        EXPECT_EQ(lastName(), "f2");
    }
    // The fifth file goes: the run ends there with four rows and their functions.
    ASSERT_TRUE(QFile::remove(paths[4]));
    for (bool beside : {true, false}) {
        frame.SetFunctionTableBesideRun(beside);
        // The answer is queued for the message box of the abort at the missing fifth file.
        m_platform.AnswerMessage(IDOK);
        Run(frame);
        EXPECT_EQ(Rows(frame).GetItemCount(), 4);
        EXPECT_EQ(frame.Functions().size(), 4U);
        EXPECT_EQ(lastName(), "f3");
    }
}

TEST_F(FileMetricsRun, SecondPressStopsAfterTheCurrentFile) {
    CMainFrame& frame = Start();
    QStringList paths;
    for (int i = 1; i <= 4; ++i) {
        paths << Write(QStringLiteral("f%1.cpp").arg(i), Lines("int a;", i));
    }
    AddSource(frame, paths);
    // A previous report fills the pane's list; the stop empties it.
    Run(frame);
    // The first run fills the totals list, so the test can check that the stop empties it.
    ASSERT_EQ(TotalsRows(frame).GetItemCount(), 7);

    bool buttonPressed = false;
    bool othersDisabled = false;
    AtPump(frame, 2, [&] {
        buttonPressed = frame.Action(ID_TB_FILE_METRICS)->isChecked();
        othersDisabled = !frame.Action(ID_PROJECT_NEW)->isEnabled() &&
                         !frame.Action(ID_METRICS_COLUMNS)->isEnabled() &&
                         !frame.Action(ID_ADD_FILES)->isEnabled();
        // A command given by its id is refused as well.
        frame.OnCommand(ID_LANG_VB);
        // Triggering the toolbar button is the second press that stops the run after the second
        // file.
        frame.Action(ID_TB_FILE_METRICS)->trigger();
    });
    Run(frame);

    EXPECT_TRUE(buttonPressed);
    EXPECT_TRUE(othersDisabled);
    EXPECT_EQ(frame.Language(), 0);
    EXPECT_EQ(ItemTexts(Rows(frame)), QStringList({"f1.cpp", "f2.cpp"}));
    EXPECT_EQ(frame.TotalsPane()->GetText(), "Analyze: User cancel.");
    EXPECT_EQ(TotalsRows(frame).GetItemCount(), 0);
    EXPECT_EQ(frame.MessageText(), "User cancel.");
    EXPECT_FALSE(frame.ProgressBar()->isVisible());
    EXPECT_TRUE(frame.ProjectTree()->isEnabled());
    EXPECT_FALSE(frame.Action(ID_TB_FILE_METRICS)->isChecked());
    EXPECT_TRUE(frame.Action(ID_PROJECT_NEW)->isEnabled());
    // The stop clears all three flags, so the run below goes through all four files.
    EXPECT_FALSE(frame.IsRunning() || frame.IsStopRequested() || frame.IsAnalyzing());

    // The next run is not stopped by the old request.
    Run(frame);
    EXPECT_EQ(Rows(frame).GetItemCount(), 4);
}

TEST_F(FileMetricsRun, KeysReachNoCommandDuringARun) {
    CMainFrame& frame = Start();
    AddSource(frame, {Write("a.cpp", "int a;\n"), Write("b.cpp", "int b;\n")});
    AtPump(frame, 1, [&] {
        // Neither key reaches its command during the run: the run is not stopped and the tree
        // still has its one source.
        QTest::keyClick(&frame, Qt::Key_M, Qt::AltModifier);     // File metrics
        QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier); // New project
    });
    Run(frame);
    EXPECT_EQ(Rows(frame).GetItemCount(), 2); // not stopped
    EXPECT_TRUE(frame.TotalsPane()->GetText().startsWith("FILE METRICS"));
    EXPECT_EQ(frame.ProjectTree()->topLevelItemCount(), 1);
    // Outside a run Alt+M performs File metrics.
    Rows(frame).DeleteAllItems();
    QTest::keyClick(&frame, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(Rows(frame).GetItemCount(), 2);
}

TEST_F(FileMetricsRun, StopAfterTheLastFileDiscardsTheReport) {
    CMainFrame& frame = Start();
    AddSource(frame, {Write("a.cpp", "int a;\n"), Write("b.cpp", "int b;\n")});
    // The stop comes after the last file has its row, so the rows stay but the report is replaced
    // by the cancel text.
    AtPump(frame, 2, [&] { frame.OnCommand(ID_FILE_METRICS); });
    Run(frame);
    EXPECT_EQ(Rows(frame).GetItemCount(), 2);
    EXPECT_EQ(frame.TotalsPane()->GetText(), "Analyze: User cancel.");
}

TEST_F(FileMetricsRun, ClosingTheWindowStopsTheRunThenCloses) {
    CMainFrame& frame = Start();
    AddSource(frame,
              {Write("a.cpp", "int a;\n"), Write("b.cpp", "int b;\n"), Write("c.cpp", "int c;\n")});
    bool closedAtOnce = true;
    // close() returns false while a run is going on. The run stops after the first file, and
    // QTRY_VERIFY waits until the window has closed.
    AtPump(frame, 1, [&] { closedAtOnce = frame.close(); });
    Run(frame);
    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(Rows(frame).GetItemCount(), 1);
    EXPECT_EQ(frame.TotalsPane()->GetText(), "Analyze: User cancel.");
    QTRY_VERIFY(!frame.isVisible());
}

struct AbortCase {
    const char* name;
    std::function<void(const QString& path)> spoil; // makes the second file unusable
};

class AbortedRun : public FileMetricsRun, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortedRun, MessageWithTheFullPathAndTheRowsBefore) {
    CMainFrame& frame = Start();
    const QString a = Write("a.cpp", "int a;\n");
    const QString b = Write("b.cpp", "int b;\n");
    const QString c = Write("c.cpp", "int c;\n");
    AddSource(frame, {a, b, c});
    // This first run fills the totals list, and an abort is expected to leave it as it was, unlike
    // a stop.
    Run(frame); // a report for the pane's list to keep
    ASSERT_EQ(TotalsRows(frame).GetItemCount(), 7);

    GetParam().spoil(b);
    // The scripted answer closes the abort message box.
    m_platform.AnswerMessage(IDOK);
    Run(frame);

    const QString text = "Can't open file: " + b + ". Aborting project analyze!";
    ASSERT_FALSE(m_platform.shown().empty());
    EXPECT_EQ(m_platform.shown().back().text, text);
    EXPECT_EQ(m_platform.shown().back().icon, MessageIcon::Exclamation);
    EXPECT_EQ(frame.TotalsPane()->GetText(), text);
    EXPECT_EQ(ItemTexts(Rows(frame)), QStringList({"a.cpp"}));
    EXPECT_EQ(TotalsRows(frame).GetItemCount(), 7);
    // An abort leaves the status text at "Ready", while a stop writes the cancel text into it.
    EXPECT_EQ(frame.MessageText(), "Ready");
    EXPECT_FALSE(frame.ProgressBar()->isVisible());
    EXPECT_TRUE(frame.ProjectTree()->isEnabled());
    EXPECT_FALSE(frame.IsRunning() || frame.IsAnalyzing());
    EXPECT_TRUE(frame.Action(ID_PROJECT_NEW)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Files, AbortedRun,
    ::testing::Values(AbortCase{"deleted_after_the_search",
                                [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }},
                      AbortCase{"replaced_by_a_directory",
                                [](const QString& path) {
                                    ASSERT_TRUE(QFile::remove(path));
                                    ASSERT_TRUE(QDir().mkdir(path));
                                }},
                      AbortCase{"replaced_by_a_fifo",
                                [](const QString& path) {
                                    ASSERT_TRUE(QFile::remove(path));
                                    // mkfifo returns 0 on success, and 0600 gives the owner read
                                    // and write permission.
                                    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600),
                                              0);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileMetricsRun, EmptyTreeKeepsTheRowsNothingTickedEmptiesThem) {
    CMainFrame& frame = Start();
    // A row that no run produced, used to see whether an empty tree clears the list.
    Rows(frame).InsertItem(0, "left over");
    Run(frame);
    EXPECT_EQ(ItemTexts(Rows(frame)), QStringList({"left over"}));
    EXPECT_EQ(frame.TotalsPane()->GetText(), "No files to analyze.");
    EXPECT_EQ(frame.TotalsPane()->GetList()->GetColumnCount(), 5);
    EXPECT_EQ(TotalsRows(frame).GetItemCount(), 0);
    EXPECT_EQ(frame.MessageText(), "Ready");

    // One source with its only file unticked is not an empty tree, and here the rows are emptied.
    AddSource(frame, {Write("a.cpp", "int a;\n")}, true, {0});
    Run(frame);
    EXPECT_EQ(Rows(frame).GetItemCount(), 0);
    EXPECT_EQ(frame.TotalsPane()->GetText(), "No files to analyze.");
}

TEST_F(FileMetricsRun, ResultsAsListShowsTheTextWhileRunning) {
    CMainFrame& frame = Start();
    // With results shown as a list, the pane still shows the text widget during the run and
    // switches to the list when the run ends.
    frame.OnCommand(ID_RESULTS_AS_LIST);
    AddSource(frame, {Write("a.cpp", "int a;\n"), Write("b.cpp", "int b;\n")});
    auto* stack = frame.TotalsPane()->findChild<QStackedLayout*>();
    ASSERT_NE(stack, nullptr);
    QWidget* during = nullptr;
    AtPump(frame, 1, [&] { during = stack->currentWidget(); });
    Run(frame);
    EXPECT_EQ(during, frame.TotalsPane()->m_wndText);
    EXPECT_EQ(stack->currentWidget(), frame.TotalsPane()->GetList());
}

TEST_F(FileMetricsRun, FullPathRowsAndSwitchingThemAfterwards) {
    CMainFrame& frame = Start();
    const QString a = Write("a.cpp", "int a;\n");
    AddSource(frame, {a});
    frame.OnCommand(ID_METRICS_FULL_PATH);
    Run(frame);
    EXPECT_EQ(ItemTexts(Rows(frame)), QStringList({a}));
    // Switching the setting after a run rewrites the existing rows without running again. The
    // toolbar command toggles the same setting.
    frame.OnCommand(ID_METRICS_FULL_PATH);
    EXPECT_EQ(ItemTexts(Rows(frame)), QStringList({"a.cpp"}));
    EXPECT_FALSE(frame.IsMenuItemChecked(ID_METRICS_FULL_PATH));
    frame.OnCommand(ID_TB_METRICS_FULL_PATH);
    EXPECT_EQ(ItemTexts(Rows(frame)), QStringList({a}));
}

TEST_F(FileMetricsRun, DoubleClickOpensTheRowsFileOnlyInTheMetricsList) {
    CMainFrame& frame = Start();
    const QString a = Write("a.cpp", "int a;\n");
    const QString b = Write("b.cpp", "int b;\n");
    AddSource(frame, {a, b});
    Run(frame);

    CListViewEx& list = *frame.MetricsList();
    // Without a selection nothing opens.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(m_platform.shown().empty());

    list.GetListCtrl().SelectItem(1);
    // The scripted platform reports that the URL was opened, and records it in shown().
    m_platform.AnswerUrl(true);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                       list.visualRect(list.GetListCtrl().index(1, 0)).center());
    ASSERT_EQ(m_platform.shown().size(), 1U);
    EXPECT_EQ(m_platform.shown()[0].url, QUrl::fromLocalFile(b));

    CListViewEx& totals = *frame.TotalsPane()->GetList();
    frame.OnCommand(ID_RESULTS_AS_LIST);
    totals.GetListCtrl().SelectItem(0);
    // A double click in the totals list opens nothing, so shown() keeps its single entry.
    QTest::mouseDClick(totals.viewport(), Qt::LeftButton, {},
                       totals.visualRect(totals.GetListCtrl().index(0, 0)).center());
    EXPECT_EQ(m_platform.shown().size(), 1U);
}

// A stop request that no run saw (it came while the window was busy with a
// message box) used to stay set and stop the next run after its first file.
TEST_F(FileMetricsRun, StaleStopRequestDoesNotStopTheNextRun) {
    CMainFrame& frame = Start();
    AddSource(frame, {Write("a.cpp", "int a;\n"), Write("b.cpp", "int b;\n")});
    // The stop is requested while no run is going on.
    frame.RequestStop();
    Run(frame);
    EXPECT_EQ(Rows(frame).GetItemCount(), 2);
    EXPECT_TRUE(frame.TotalsPane()->GetText().startsWith("FILE METRICS"));
}

// The byte total of a large tree does not fit the progress bar's int range;
// the bar is scaled instead of wrapping to a negative range.
TEST_F(FileMetricsRun, ProgressRangeOfMoreThanTwoGibibytes) {
    CMainFrame& frame = Start();
    AddSource(frame, {Write("a.cpp", "int a;\n"), Write("b.cpp", "int b;\n")});
    // Two sizes of INT_MAX add up to more than an int can hold. The test expects a maximum of
    // INT_MAX, and INT_MAX/2 after the first file.
    m_records[0]->size = INT_MAX;
    m_records[1]->size = INT_MAX;
    int maximum = -1;
    int atFirst = -1;
    AtPump(frame, 1, [&] {
        maximum = frame.ProgressBar()->maximum();
        atFirst = frame.ProgressBar()->value();
    });
    Run(frame);
    EXPECT_EQ(maximum, INT_MAX);
    EXPECT_EQ(atFirst, INT_MAX / 2);
}

TEST_F(FileMetricsRun, HeaderClicksSortTheRunsRowsWithMarks) {
    CMainFrame& frame = Start();
    AddSource(frame, {Write("b.cpp", Lines("x;", 10)), Write("A.cpp", Lines("x;", 9)),
                      Write("c.cpp", Lines("x;", 100))});
    Run(frame);
    CListViewEx& view = *frame.MetricsList();
    QHeaderView* header = view.horizontalHeader();
    auto click = [&](int position) {
        // Five pixels in from the section's left edge puts the click inside that column's header.
        const int x = header->sectionViewportPosition(position) + 5;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    };
    auto title = [&](int position) {
        return view.GetListCtrl().headerData(position, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    click(1);
    EXPECT_EQ(ItemTexts(Rows(frame)), QStringList({"A.cpp", "b.cpp", "c.cpp"}));
    // The first click sorts ascending by Lines, 9, 10 and 100, and adds "+" to the title; a second
    // click on the same column reverses the order and the mark becomes "-".
    EXPECT_EQ(title(1), "Lines+");
    click(1);
    EXPECT_EQ(ItemTexts(Rows(frame)), QStringList({"c.cpp", "b.cpp", "A.cpp"}));
    EXPECT_EQ(title(1), "Lines-");
    click(0); // another column keeps the direction
    EXPECT_EQ(ItemTexts(Rows(frame)), QStringList({"c.cpp", "b.cpp", "A.cpp"}));
    // The mark moves to the clicked column, and the title of the column sorted before goes back to
    // plain.
    EXPECT_EQ(title(0), "File name-");
    EXPECT_EQ(title(1), "Lines");
    // Each row keeps its record: the row of c.cpp points at c.cpp's record.
    EXPECT_EQ(Rows(frame).GetItemData(0), m_records[2]);
}

TEST_F(FileMetricsRun, GridlinesReachBothListsAlsoOneCreatedLater) {
    CMainFrame& frame = Start();
    frame.OnCommand(ID_METRICS_GRIDLINES);
    EXPECT_TRUE(frame.MetricsList()->showGrid());
    EXPECT_TRUE(frame.TotalsPane()->GetList()->showGrid());
    frame.OnCommand(ID_TB_METRICS_GRIDLINES);
    EXPECT_FALSE(frame.MetricsList()->showGrid());
    EXPECT_FALSE(frame.TotalsPane()->GetList()->showGrid());

    // A view made after the command is told about gridlines directly and shows them once its
    // layout is set.
    CTotalsView later;
    later.SetGridLinesWanted(true);
    later.OnInitialUpdate();
    later.SetListLayout(LayoutTotals);
    EXPECT_TRUE(later.GetList()->showGrid());
}

// Plays the Columns dialog: each step names a title with what to do to it,
// "-" remove, "+" add, "^" move up; then OK.
void ChangeColumns(CScriptedPlatform& platform, CMainFrame& frame, const QStringList& steps) {
    platform.AnswerDialog([steps](CDialog& dlg) {
        auto& chooser = static_cast<CCustomizeDlg&>(dlg);
        for (const QString& step : steps) {
            // The first character picks the action and the rest is the title; "+" looks in the
            // available list, any other sign in the displayed list, and any sign other than "+" or
            // "-" means move up.
            const QString title = step.mid(1);
            QListWidget* list = step[0] == '+' ? chooser.AvailableList() : chooser.DisplayedList();
            const auto found = list->findItems(title, Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << step.toStdString();
            // A missing title is recorded as a failure, and the step is skipped so that the clicks
            // go on.
            if (found.size() != 1) {
                continue;
            }
            list->setCurrentItem(found[0]);
            const char* button = step[0] == '+' ? "add" : step[0] == '-' ? "remove" : "moveUp";
            dlg.findChild<QPushButton*>(QLatin1String(button))->click();
        }
        dlg.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    ASSERT_TRUE(frame.OnCommand(ID_METRICS_COLUMNS));
}

// Each row's cells by the title of the column they stand under.
std::vector<QMap<QString, QString>> CellsByHeading(CMainFrame& frame) {
    const CListCtrl& rows = frame.MetricsList()->GetListCtrl();
    std::vector<QMap<QString, QString>> out(rows.GetItemCount());
    for (int r = 0; r < rows.GetItemCount(); ++r) {
        for (int k = 0; k < rows.columnCount(); ++k) {
            if (!frame.MetricsList()->isColumnHidden(k)) {
                // Keying cells by heading lets two layouts be compared regardless of the position
                // a column has.
                out[r][rows.headerData(k, Qt::Horizontal, Qt::DisplayRole).toString()] =
                    rows.GetItemText(r, k);
            }
        }
    }
    return out;
}

// After Columns, OK, the rows kept their old cells under the new headings:
// with "Lines" removed, "Blank" showed the line count.
TEST_F(FileMetricsRun, AfterColumnsEachCellStaysUnderItsHeading) {
    CMainFrame& frame = Start();
    const QString rich = Write("rich.cpp", "// one\n// two\n// three\n\n"
                                           "int f(int x) {\n    if (x && x > 2) return 1;\n"
                                           "    return 0;\n}\nint g(int y) { return y; }\n"
                                           "class A { int a; };\nstruct S { int s; };\n\n\n");
    const QString small = Write("small.c", "int a;\n\n");
    AddSource(frame, {rich, small});
    Run(frame);
    const std::vector<QMap<QString, QString>> written = CellsByHeading(frame);
    ASSERT_EQ(written.size(), 2u);
    // All fourteen columns are shown during the run, so every heading has a written value to
    // compare against.
    ASSERT_EQ(written[0].size(), 14);

    struct Step {
        const char* what;
        QStringList steps;
        QString order; // the order afterwards, as stored
    };
    const Step steps[] = {
        {"remove two and move one up",
         {"-Lines", "-E%", "^Blank", "^Blank", "^Blank"},
         "AGCEFHIJKLMN@@"},
        {"add a removed column back", {"+Lines"}, "AGCEFHIJKLMNB@"},
        {"reverse two neighbours", {"^C%"}, "AGCFEHIJKLMNB@"},
    };
    for (const Step& step : steps) {
        ChangeColumns(m_platform, frame, step.steps);
        EXPECT_EQ(frame.MetricsList()->OrderString(), step.order) << step.what;
        const std::vector<QMap<QString, QString>> shown = CellsByHeading(frame);
        ASSERT_EQ(shown.size(), 2u) << step.what;
        for (std::size_t r = 0; r < shown.size(); ++r) {
            // Two '@' mean twelve shown columns; otherwise thirteen are shown.
            EXPECT_EQ(shown[r].size(), step.order.count(QLatin1Char('@')) == 2 ? 12 : 13)
                << step.what;
            for (auto at = shown[r].cbegin(); at != shown[r].cend(); ++at) {
                EXPECT_EQ(at.value(), written[r].value(at.key()))
                    << step.what << ": row " << r << ", " << at.key().toStdString();
            }
            EXPECT_EQ(Rows(frame).GetItemData(static_cast<int>(r)), m_records[r]) << step.what;
        }
    }
}

// A column that was hidden during the run has no values in the rows: showing
// it empties the list rather than putting other values under its heading.
TEST_F(FileMetricsRun, ShowingAColumnTheRunDidNotFillEmptiesTheList) {
    // E% (D) is hidden during the run, so the rows hold no E% values.
    Store("VisibleColumns", QStringLiteral("ABCEFGHIJKLMN"));
    CMainFrame& frame = Start();
    AddSource(frame, {Write("a.cpp", "int a;\n\n")});
    Run(frame);
    ASSERT_EQ(Rows(frame).GetItemCount(), 1);

    ChangeColumns(m_platform, frame, {"^Effective"}); // values at hand: re-laid
    EXPECT_EQ(Row(Rows(frame), 0).mid(0, 3), QStringList({"a.cpp", "1", "2"}));
    ChangeColumns(m_platform, frame, {"+E%"});
    // Adding E% needs values the run never made, so the list is emptied.
    EXPECT_EQ(frame.MetricsList()->OrderString(), QStringLiteral("ACBEFGHIJKLMND"));
    EXPECT_EQ(Rows(frame).GetItemCount(), 0);
}

} // namespace
