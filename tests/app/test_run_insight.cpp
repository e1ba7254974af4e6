// The main window's views of a whole run, headless, on real files: the
// Functions pane and the chart after File metrics, opening a function's
// file, the complexity limit command, the CSV export against kestrum's CSV
// for the same files, and folders, project files, projects and other things
// dropped on the window.
#include "ComplexityLimitDlg.h"
#include "FunctionsView.h"
#include "ListViewEx.h"
#include "ProjectFixture.h"
#include "RunChart.h"
#include "SettingsFixture.h"

#include <QAbstractItemModelTester>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSpinBox>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <sstream>

#include "cli/cli.h"
#include "run/core/collect.h"

namespace {

// Two functions: one if (complexity 2), then an if and a while (3).
const QByteArray kTwoFunctions = "int f(int a)\n"
                                 "{\n"
                                 "    if (a) return 1;\n"
                                 "    return 0;\n"
                                 "}\n"
                                 "\n"
                                 "int g(int a)\n"
                                 "{\n"
                                 "    if (a > 2) return 1;\n"
                                 "    while (a) a--;\n"
                                 "    return a;\n"
                                 "}\n";

class RunInsight : public ProjectTest {
protected:
    // Adds the folder as a source through the dialog and runs File metrics.
    void AddAndRun(const QString& dir, const QString& exts) {
        // The columns a shown list gets at its first paint.
        m_frame->MetricsList()->RebuildColumns();
        Add({dir, exts});
        m_frame->OnCommand(ID_FILE_METRICS);
        ASSERT_FALSE(m_frame->IsRunning());
    }

    CFunctionsModel& Functions() { return *m_frame->FunctionsView()->Model(); }

    std::string FunctionRow(int r) {
        QStringList cells;
        for (int c = 0; c < Functions().columnCount(); ++c)
            cells << Functions().data(Functions().index(r, c), Qt::DisplayRole).toString();
        return cells.join(QLatin1Char('|')).toStdString();
    }

    // Sends a drag of `paths` over the window and, when it is accepted, the drop.
    bool Drop(const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        const QPoint at(m_frame->width() / 2, m_frame->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_frame.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_frame.get(), &drop);
        return drop.isAccepted();
    }

    QByteArray ReadAll(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
};

TEST_F(RunInsight, FileMetricsFillsTheFunctionsPaneAndTheChart) {
    QAbstractItemModelTester tester(&Functions(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString two = Write(QStringLiteral("src/two.c"), kTwoFunctions);
    Write(QStringLiteral("src/none.c"), "int x;\n");
    AddAndRun(Dir(QStringLiteral("src")), QStringLiteral("C"));

    // The worst function first: file, header line, name, lines, effective,
    // comment, blank, complexity.
    ASSERT_EQ(Functions().rowCount(), 2);
    EXPECT_EQ(FunctionRow(0), two.toStdString() + "|7|g|5|3|0|0|3");
    EXPECT_EQ(FunctionRow(1), two.toStdString() + "|1|f|4|2|0|0|2");
    const auto& bins = m_frame->RunChart()->Bins();
    ASSERT_FALSE(bins.empty());
    EXPECT_EQ(bins[0].count, 2);
    ASSERT_EQ(m_frame->RunChart()->TopFiles().size(), 1u);

    // The metrics rows are those of a run without the function lists.
    CListCtrl& rows = m_frame->MetricsList()->GetListCtrl();
    ASSERT_EQ(rows.GetItemCount(), 2);

    // A double-click opens the function's file and shows its metrics row.
    rows.SelectItem(-1);
    m_platform.AnswerUrl(true);
    m_frame->FunctionsView()->ActivateRow(0);
    ASSERT_FALSE(m_platform.shown().empty());
    EXPECT_EQ(m_platform.shown().back().url, QUrl::fromLocalFile(two));
    const int selected = rows.GetFirstSelectedItem();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(QFile::decodeName(static_cast<FileRecord*>(rows.GetItemData(selected))->path), two);

    // A new run replaces the functions; with nothing ticked they are gone.
    CTreeViewEx::SetChecked(Source(0), false);
    m_frame->OnCommand(ID_FILE_METRICS);
    EXPECT_EQ(Functions().rowCount(), 0);
    EXPECT_EQ(m_frame->RunChart()->Bins()[0].count, 0);
}

TEST_F(RunInsight, ComplexityLimitMarksRowsAndFunctionsAndIsStored) {
    Write(QStringLiteral("src/two.c"), kTwoFunctions);
    Write(QStringLiteral("src/flat.c"), "int h(void)\n{\n    return 1;\n}\n");
    AddAndRun(Dir(QStringLiteral("src")), QStringLiteral("C"));
    EXPECT_EQ(m_frame->ComplexityLimit(), 15); // the default

    m_platform.AnswerDialog([](CDialog& dialog) {
        auto& limit = static_cast<CComplexityLimitDlg&>(dialog);
        EXPECT_EQ(limit.m_wndLimit->value(), 15);
        limit.m_wndLimit->setValue(2);
        limit.OnOK();
        return IDOK;
    });
    m_frame->OnCommand(ID_COMPLEXITY_LIMIT);
    EXPECT_EQ(Stored("ComplexityLimit").toInt(), 2);

    // Only the file whose max CC (3) is above 2, and only g among the functions.
    CListCtrl& rows = m_frame->MetricsList()->GetListCtrl();
    QStringList marked;
    for (int r = 0; r < rows.GetItemCount(); ++r) {
        if (rows.data(rows.index(r, 0), Qt::BackgroundRole).isValid())
            marked << rows.GetItemText(r, 0);
    }
    EXPECT_EQ(marked, QStringList{QStringLiteral("two.c")});
    EXPECT_TRUE(Functions().data(Functions().index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(Functions().data(Functions().index(1, 0), Qt::BackgroundRole).isValid());

    // Cancel keeps the limit; a new window reads it back.
    m_platform.AnswerDialog([](CDialog&) { return IDCANCEL; });
    m_frame->OnCommand(ID_COMPLEXITY_LIMIT);
    EXPECT_EQ(m_frame->ComplexityLimit(), 2);
    m_frame.reset();
    CMainFrame again(m_platform);
    again.Create(QString());
    EXPECT_EQ(again.ComplexityLimit(), 2);
    EXPECT_EQ(again.MetricsList()->ComplexityLimit(), 2);
}

TEST_F(RunInsight, PaneCommandsShowAndHideTheirPanesAndAreRemembered) {
    m_frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    m_frame->OnCommand(ID_VIEW_FUNCTIONS);
    m_frame->OnCommand(ID_TB_VIEW_CHART);
    EXPECT_TRUE(m_frame->FunctionsDock()->isVisible());
    EXPECT_TRUE(m_frame->ChartDock()->isVisible());
    EXPECT_TRUE(m_frame->IsMenuItemChecked(ID_VIEW_FUNCTIONS));
    EXPECT_TRUE(m_frame->IsMenuItemChecked(ID_TB_VIEW_CHART));
    // The pane's own close button takes the mark off too.
    m_frame->ChartDock()->close();
    EXPECT_FALSE(m_frame->IsMenuItemChecked(ID_VIEW_CHART));
    EXPECT_FALSE(m_frame->IsMenuItemChecked(ID_TB_VIEW_CHART));
    m_frame->SaveSettings();
    EXPECT_EQ(Stored("ShowFunctions").toInt(), 8);
    EXPECT_EQ(Stored("ShowChart").toInt(), 0);
}

TEST_F(RunInsight, ChartImageIsSavedAsPngOrSvgByItsExtension) {
    Write(QStringLiteral("src/two.c"), kTwoFunctions);
    AddAndRun(Dir(QStringLiteral("src")), QStringLiteral("C"));
    for (const char* name : {"chart.png", "chart.svg"}) {
        const QString path = m_dir.filePath(QLatin1String(name));
        m_platform.AnswerSaveFile(path);
        m_frame->OnCommand(ID_OUTPUT_CHART_IMAGE);
        const QByteArray bytes = ReadAll(path);
        EXPECT_TRUE(QString::fromLatin1(name).endsWith(QLatin1String("png"))
                        ? bytes.startsWith("\x89PNG")
                        : bytes.contains("<svg"))
            << name;
    }
    // A place that cannot be written: the message, no file.
    const QString blocked = Dir(QStringLiteral("blocked.png"));
    m_platform.AnswerSaveFile(blocked);
    m_platform.AnswerMessage(IDOK);
    m_frame->OnCommand(ID_OUTPUT_CHART_IMAGE);
    EXPECT_EQ(Messages().last(), QStringLiteral("Can't write file: ") + blocked);
}

TEST_F(RunInsight, CsvExportIsByteForByteKestrumsCsv) {
    // Names that need quoting, and columns shown in another order.
    Write(QStringLiteral("csv/two.c"), kTwoFunctions);
    Write(QStringLiteral("csv/with,comma.c"), "int a;\n/* note */\n\nint b(void) { return 0; }\n");
    Write(QStringLiteral("csv/say \"hi\".h"), "struct s { int x; };\n");
    struct Case {
        const char* columns; // the list's order as "VisibleColumns" stores it
    };
    for (const Case& c : {Case{"ABCDEFGHIJKLMN"}, Case{"ALBIG@@@@@@@@@"}}) {
        SCOPED_TRACE(c.columns);
        kestrum::ColumnOrder order = kestrum::columnOrderFromSetting(c.columns);
        m_frame->MetricsList()->SetColumnOrder(order.data());
        m_frame->MetricsList()->RebuildColumns();
        m_frame->SetModified(false);
        m_frame->OnCommand(ID_PROJECT_NEW);
        AddAndRun(Dir(QStringLiteral("csv")), QStringLiteral("C;H"));
        ASSERT_EQ(m_frame->MetricsList()->GetListCtrl().GetItemCount(), 3);

        const QString path = m_dir.filePath(QStringLiteral("export.csv"));
        m_platform.AnswerSaveFile(path);
        m_frame->OnCommand(ID_OUTPUT_CSV);
        const QByteArray exported = ReadAll(path);

        std::string letters = c.columns;
        letters.erase(letters.find_first_of('@') == std::string::npos ? letters.size()
                                                                      : letters.find('@'));
        std::ostringstream out;
        std::ostringstream err;
        const int status =
            kestrum::runCli({QFile::encodeName(Dir(QStringLiteral("csv"))).toStdString(), "-x",
                             "C;H", "-l", "cpp", "-f", "csv", "-q", "--columns", letters},
                            out, err);
        ASSERT_EQ(status, 0) << err.str();
        EXPECT_EQ(exported.toStdString(), out.str());
        EXPECT_TRUE(exported.contains("\"") && exported.contains("\r\n"));
    }
}

TEST_F(RunInsight, DroppedFoldersAndProjectFilesAreAddedAsTheDialogWould) {
    Write(QStringLiteral("drop/a.c"));
    Write(QStringLiteral("drop/sub/b.h"));
    Write(QStringLiteral("drop/c.txt"));
    Write(QStringLiteral("dsp/src/one.c"));
    const QString dsp = Write(QStringLiteral("dsp/app.dsp"),
                              "# Project\r\nSOURCE=.\\src\\one.c\r\nSOURCE=.\\src\\gone.c\r\n");
    Dir(QStringLiteral("empty"));

    // A folder: searched with its subfolders for the list used last, which
    // the first use of the dialog's history makes "H;C;CPP".
    ASSERT_TRUE(Drop({Dir(QStringLiteral("drop"))}));
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(Source(0)->text(0), Dir(QStringLiteral("drop")) + QLatin1Char('/'));
    EXPECT_EQ(FileTexts(0).size(), 2);
    EXPECT_EQ(Stored("Exts0").toString(), QStringLiteral("H;C;CPP"));
    EXPECT_EQ(Stored("Exts1").toString(), QStringLiteral("HPP;CPP"));
    EXPECT_TRUE(m_frame->IsModified());
    EXPECT_TRUE(Messages().isEmpty());

    // The list used last is the one the dialog confirmed last. A project
    // file and a folder at once; the empty folder gets the dialog's message
    // and no item.
    Store("Exts0", QStringLiteral("TXT;C"));
    m_platform.AnswerMessage(IDOK);
    ASSERT_TRUE(Drop({dsp, Dir(QStringLiteral("empty"))}));
    ASSERT_EQ(Tree().topLevelItemCount(), 2);
    EXPECT_EQ(Source(1)->text(0), dsp);
    EXPECT_EQ(FileTexts(1).size(), 1); // one.c; gone.c does not exist
    EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(kestrum::kNoFilesFound)});
    ASSERT_TRUE(Drop({Dir(QStringLiteral("drop"))}));
    ASSERT_EQ(Tree().topLevelItemCount(), 3);
    QStringList names;
    for (int i = 0; i < Source(2)->childCount(); ++i)
        names << QFileInfo(QFile::decodeName(CTreeViewEx::FileRecordOf(Source(2)->child(i))->path))
                     .fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.c"), QStringLiteral("c.txt")}));
}

TEST_F(RunInsight, DroppedProjectOpensAfterTheSaveQuestionAndOtherDropsAreRefused) {
    Write(QStringLiteral("p/a.c"));
    const QString project = Write(QStringLiteral("saved.qvd"),
                                  "SOURCE_EXT C\r\nSOURCE_SUB 1\r\nSOURCE_DIR 1" +
                                      QFile::encodeName(Dir(QStringLiteral("p"))) + "/\r\n");
    const QString text = Write(QStringLiteral("notes.txt"), "x");

    // Refused, with the cursor only: a plain file, a file beside a folder,
    // two projects, a remote address.
    const QStringList refused[] = {{text}, {text, Dir(QStringLiteral("p"))}, {project, project}};
    for (const QStringList& paths : refused)
        EXPECT_FALSE(Drop(paths)) << paths.join(QLatin1Char(' ')).toStdString();
    {
        QMimeData mime;
        mime.setUrls({QUrl(QStringLiteral("https://example.org/x.qvd"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_frame.get(), &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
    EXPECT_TRUE(m_platform.shown().empty());
    EXPECT_EQ(Tree().topLevelItemCount(), 0);

    // A modified project is asked about first, then the dropped one opens.
    m_frame->SetModified(true);
    m_platform.AnswerMessage(IDNO);
    ASSERT_TRUE(Drop({project}));
    ASSERT_EQ(m_platform.shown().size(), 1u);
    EXPECT_EQ(m_platform.shown()[0].icon, MessageIcon::Question);
    EXPECT_EQ(m_frame->ProjectPath(), project);
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("saved.qvd - Kestrum"));
    EXPECT_EQ(Tree().topLevelItemCount(), 1);
}

// Whatever a FIFO is called, dropping it is refused at once: the window asks
// what the path is without opening it, so nothing waits for a writer. Folders
// reached through "." and ".." parts become the folder's own path, and the
// letter case of a suffix does not matter.
TEST_F(RunInsight, DroppedFifosAreRefusedAtOnceAndFolderPathsAreCleaned) {
    Dir(QStringLiteral("pipes"));
    QStringList fifos;
    for (const char* name : {"pipe.dsp", "pipe.qvd", "PIPE.DSP", "pipe"}) {
        fifos << m_dir.filePath(QStringLiteral("pipes/") + QLatin1String(name));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifos.last()).constData(), 0600), 0);
    }
    const QString link = m_dir.filePath(QStringLiteral("link.qvd"));
    ASSERT_TRUE(QFile::link(fifos[1], link));
    for (const QString& fifo : fifos + QStringList{link}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Drop({fifo})) << fifo.toStdString();
        EXPECT_FALSE(Drop({Dir(QStringLiteral("pipes")), fifo})) << fifo.toStdString();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    EXPECT_TRUE(m_platform.shown().empty());
    EXPECT_EQ(Tree().topLevelItemCount(), 0);

    Write(QStringLiteral("src/a.c"));
    Write(QStringLiteral("src/one.c"));
    const QString dsp = Write(QStringLiteral("src/APP.DSP"), "# Project\r\nSOURCE=.\\one.c\r\n");
    const QString twisted = Dir(QStringLiteral("pipes")) + QStringLiteral("/../src/./");
    ASSERT_TRUE(Drop({twisted, dsp}));
    ASSERT_EQ(Tree().topLevelItemCount(), 2);
    EXPECT_EQ(Source(0)->text(0), Dir(QStringLiteral("src")) + QLatin1Char('/'));
    EXPECT_EQ(Source(1)->text(0), dsp);
    EXPECT_EQ(FileTexts(1).size(), 1);
}

} // namespace
