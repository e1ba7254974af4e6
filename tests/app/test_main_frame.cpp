// The main window: start-up on empty and odd settings, the settings it
// stores at exit, the menu and toolbar against the documented layout, the
// size rules, Always On Top, closing, Help and the about box.
#include "ListViewEx.h"
#include "MainFrm.h"
#include "Orbek.h"
#include "ProfileSection.h"
#include "Resource.h"
#include "ScriptedPlatform.h"
#include "SettingsFixture.h"
#include "TotalsView.h"
#include "TreeViewEx.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <sys/stat.h>

#include <cerrno>

#include "run/core/file_system.h"

namespace {

// Fixture that starts the application as main does, on the scripted platform, whose queued answers
// reply to dialogs, message boxes, file choosers and URL requests; the stored settings come
// through SettingsTest's Store, Stored and TestStore.
class MainFrame : public SettingsTest {
protected:
    // Starts the program as main() does, with the scripted platform.
    CMainFrame& Start(const QStringList& arguments = {}) {
        // Replacing m_app destroys the previous application first, so a test can reset and call
        // Start again to see what a second start reads back from the settings.
        m_app = std::make_unique<COrbekApp>(m_platform);
        // The arguments are the command line; the window must be exposed before any geometry is
        // compared, because the frame margins are only known then.
        EXPECT_TRUE(m_app->InitInstance(arguments));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_app->MainFrame()));
        return *m_app->MainFrame();
    }

    // Releases the application within the test's teardown so the next test starts without a window
    // left over.
    void TearDown() override { m_app.reset(); }

    // Declared before m_app so that it is destroyed after the application it was handed.
    CScriptedPlatform m_platform;
    std::unique_ptr<COrbekApp> m_app;
};

// The five on/off options outside the radio groups: off on empty settings, on when any nonzero
// value is stored.
const int kOptionIds[] = {ID_ALWAYS_ON_TOP, ID_PRJ_AUTO_SORT, ID_METRICS_FULL_PATH,
                          ID_METRICS_GRIDLINES, ID_RESULTS_AS_LIST};

// The menu as a list of lines "Popup/Sub/item text=id" and "Popup/-".
QStringList MenuLines(QMenuBar* bar) {
    QStringList lines;
    // A std::function rather than a plain lambda so that the walk can call itself for submenus;
    // the path grows by "/text" per level, e.g. "&View/&Project".
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                // Separators have neither text nor id, so each is written as "-" under the path of
                // its menu.
                lines << path + QStringLiteral("/-");
            } else if (action->menu() != nullptr) {
                walk(action->menu(), path + QLatin1Char('/') + action->text());
            } else {
                // Leaf items end with "=" and the id kept in the action's data, e.g.
                // "&Project/E&xit\tAlt+X=32775".
                lines << path + QLatin1Char('/') + action->text() + QLatin1Char('=') +
                             QString::number(action->data().toInt());
            }
        }
    };
    // The text of each menu-bar action starts every path beneath it.
    for (QAction* top : bar->actions()) {
        walk(top->menu(), top->text());
    }
    return lines;
}

} // namespace

// With no stored settings: a 450 x 450 outer rectangle at the origin, an untitled project, C++ and
// Show full path as the radio marks, and all options off.
TEST_F(MainFrame, FirstStartOnEmptySettings) {
    CMainFrame& frame = Start();
    QTRY_COMPARE(frame.frameGeometry(), QRect(0, 0, 450, 450));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Untitled - Kestrum"));
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_EQ(frame.Language(), 0);
    EXPECT_EQ(frame.ShowType(), 0);
    // Within each radio range exactly one item may be checked.
    for (int id = kLanguageFirst; id <= kLanguageLast; ++id) {
        EXPECT_EQ(frame.IsMenuItemChecked(id), id == ID_LANG_CPP) << id;
    }
    for (int id = kShowTypeFirst; id <= kShowTypeLast; ++id) {
        EXPECT_EQ(frame.IsMenuItemChecked(id), id == ID_PRJ_SHOW_FULL_PATH) << id;
    }
    for (int id : kOptionIds) {
        EXPECT_FALSE(frame.IsMenuItemChecked(id)) << id;
    }
    for (int id : {ID_TB_ALWAYS_ON_TOP, ID_TB_FILE_METRICS, ID_TB_METRICS_FULL_PATH,
                   ID_TB_METRICS_GRIDLINES, ID_TB_RESULTS_AS_LIST}) {
        EXPECT_FALSE(frame.IsMenuItemChecked(id)) << id;
    }
    // The pattern keeps only the direct items of the Project menu (no second slash), so the last
    // two must be a separator and Exit.
    const QStringList project =
        MenuLines(frame.menuBar()).filter(QRegularExpression("^&Project/[^/]*$"));
    ASSERT_GE(project.size(), 2);
    EXPECT_EQ(project[project.size() - 2], QStringLiteral("&Project/-"));
    EXPECT_EQ(project.last(), QStringLiteral("&Project/E&xit\tAlt+X=32775"));
    EXPECT_EQ(frame.MessageText(), QStringLiteral("Ready"));
    EXPECT_TRUE(frame.PendingOpenPath().isEmpty());

    // The panes, each a named class in its place, and the hidden progress bar.
    EXPECT_EQ(frame.OuterSplitter()->widget(0), static_cast<QWidget*>(frame.ProjectTree()));
    EXPECT_EQ(frame.RightSplitter()->widget(0), static_cast<QWidget*>(frame.MetricsList()));
    EXPECT_EQ(frame.RightSplitter()->widget(1), static_cast<QWidget*>(frame.TotalsPane()));
    // The tree starts 180 wide and the totals pane 100 high.
    EXPECT_EQ(frame.OuterSplitter()->sizes().value(0), 180);
    EXPECT_EQ(frame.RightSplitter()->sizes().value(1), 100);
    ASSERT_NE(frame.ProgressBar(), nullptr);
    EXPECT_EQ(frame.ProgressBar()->parent(), frame.StatusBar());
    EXPECT_FALSE(frame.ProgressBar()->isVisible());
    // The progress bar is hidden yet already holds 70 of 100.
    EXPECT_EQ(frame.ProgressBar()->value(), 70);
    EXPECT_EQ(frame.ProgressBar()->maximum(), 100);
}

// Stored modes outside the radio ranges fall back to 0, and in-range ones select their item. For
// example (7, 5) checks C++ and Show full path and is written back as 0, 0, while (3, 2) checks By
// file extension and Show file name and stays 3, 2.
TEST_F(MainFrame, OutOfRangeStoredModesFallBackAndAreWrittenBack) {
    struct Case {
        int language, showType;
        int languageId, showTypeId;
        int storedLanguage, storedShowType;
    };
    for (const Case& c : {Case{7, 5, ID_LANG_CPP, ID_PRJ_SHOW_FULL_PATH, 0, 0},
                          Case{-1, -3, ID_LANG_CPP, ID_PRJ_SHOW_FULL_PATH, 0, 0},
                          Case{3, 2, ID_LANG_BY_EXT, ID_PRJ_SHOW_FILE_NAME, 3, 2},
                          Case{1, 1, ID_LANG_C, ID_PRJ_SHOW_PATH, 1, 1},
                          Case{2, 0, ID_LANG_VB, ID_PRJ_SHOW_FULL_PATH, 2, 0}}) {
        SCOPED_TRACE(testing::Message() << "language " << c.language << " show " << c.showType);
        Store("CurrLanguage", c.language);
        Store("PrjShowType", c.showType);
        // A frame built straight from the settings just stored, without the application, is enough
        // to see how they are read.
        CMainFrame frame(m_platform);
        frame.Create(QString());
        for (int id = kLanguageFirst; id <= kLanguageLast; ++id) {
            EXPECT_EQ(frame.IsMenuItemChecked(id), id == c.languageId) << id;
        }
        for (int id = kShowTypeFirst; id <= kShowTypeLast; ++id) {
            EXPECT_EQ(frame.IsMenuItemChecked(id), id == c.showTypeId) << id;
        }
        // Saving writes the modes as the frame holds them, so a bad stored value is replaced by
        // its fallback.
        frame.SaveSettings();
        EXPECT_EQ(Stored("CurrLanguage").toInt(), c.storedLanguage);
        EXPECT_EQ(Stored("PrjShowType").toInt(), c.storedShowType);
    }
}

// Stored 1, -5 and 8 are all read as on.
TEST_F(MainFrame, OptionsStoredAsAnyNonZeroValueAreOnAndWrittenAsEight) {
    Store("AlwaysOnTop", 1);
    Store("PrjAutoSort", -5);
    Store("ShowFullPath", 1);
    Store("ShowGridLines", 8);
    Store("ResultsAsList", 1);
    CMainFrame& frame = Start();
    for (int id : kOptionIds) {
        EXPECT_TRUE(frame.IsMenuItemChecked(id)) << id;
    }
    EXPECT_TRUE(frame.IsTopMost() && frame.SortsAutomatically() && frame.ShowsFullPath() &&
                frame.ShowsGridLines() && frame.ShowsResultsAsList());
    for (int id : {ID_TB_ALWAYS_ON_TOP, ID_TB_METRICS_FULL_PATH, ID_TB_METRICS_GRIDLINES,
                   ID_TB_RESULTS_AS_LIST}) {
        EXPECT_TRUE(frame.IsMenuItemChecked(id)) << id;
    }
    // Always On Top read from the settings reaches the window flags at start, and Results as list
    // reaches the totals pane.
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(frame.TotalsPane()->m_bAsList);

    // Auto sort is turned off once, so at close it is written 0 while the four still on are
    // written as 8, not as the values that were read.
    frame.OnCommand(ID_PRJ_AUTO_SORT); // one option turned off again
    frame.close();
    for (const char* name : {"AlwaysOnTop", "ShowFullPath", "ShowGridLines", "ResultsAsList"}) {
        EXPECT_EQ(Stored(name).toInt(), 8) << name;
    }
    EXPECT_EQ(Stored("PrjAutoSort").toInt(), 0);
}

TEST_F(MainFrame, ExitInNormalStateWritesAllFiveWindowValues) {
    CMainFrame& frame = Start();
    // setGeometry takes the client area, so the frame margins are removed first to make the outer
    // rectangle exactly 40, 30, 620 x 480.
    frame.setGeometry(QRect(40, 30, 620, 480).marginsRemoved(frame.windowHandle()->frameMargins()));
    ASSERT_EQ(frame.frameGeometry(), QRect(40, 30, 620, 480));
    // Exit writes the settings at once, before the window has gone.
    frame.OnCommand(ID_APP_EXIT);
    EXPECT_EQ(Stored("WndPosLeft").toInt(), 40);
    EXPECT_EQ(Stored("WndPosTop").toInt(), 30);
    // Right and bottom are stored as left plus width and top plus height: 40 + 620 = 660 and 30 +
    // 480 = 510.
    EXPECT_EQ(Stored("WndPosRight").toInt(), 660);
    EXPECT_EQ(Stored("WndPosBottom").toInt(), 510);
    EXPECT_EQ(Stored("WndPosMaximized").toInt(), 0);
    // Rec0 is written empty and Rec3 is present, so the Rec entries are stored even when there is
    // nothing in them.
    EXPECT_EQ(Stored("Rec0").toString(), QString());
    EXPECT_TRUE(TestStore().contains(QStringLiteral("Settings/Rec3")));
    // Exit posts the close; the window goes once the event arrives.
    QTRY_VERIFY(!frame.isVisible());

    // The next start puts the outer rectangle back unchanged: the window
    // must not grow by its frame at every start.
    m_app.reset();
    // The second start reads 40, 30, 660, 510 and must give back the same outer rectangle.
    CMainFrame& again = Start();
    QTRY_COMPARE(again.frameGeometry(), QRect(40, 30, 620, 480));
}

TEST_F(MainFrame, ExitWhileMaximizedKeepsTheNormalRectangleForTheNextStart) {
    Store("WndPosLeft", 40);
    Store("WndPosTop", 30);
    Store("WndPosRight", 660);
    Store("WndPosBottom", 510);
    CMainFrame& frame = Start();
    // The maximized geometry differs from the stored rectangle, which is what the exit must not
    // store.
    frame.showMaximized();
    QTRY_VERIFY(frame.isMaximized());
    frame.OnCommand(ID_APP_EXIT);
    // The maximized flag is 1 while the four edges keep the normal rectangle stored before.
    EXPECT_EQ(Stored("WndPosMaximized").toInt(), 1);
    EXPECT_EQ(Stored("WndPosLeft").toInt(), 40);
    EXPECT_EQ(Stored("WndPosRight").toInt(), 660);
    EXPECT_EQ(Stored("WndPosBottom").toInt(), 510);
    QTRY_VERIFY(!frame.isVisible());

    // The next start shows the window maximized again.
    m_app.reset();
    CMainFrame& again = Start();
    // The stored flag alone brings the window back maximized.
    EXPECT_TRUE(again.isMaximized());
}

TEST_F(MainFrame, DegenerateStoredRectangleStillGivesAUsableWindow) {
    // Right of left and above top: a hand-edited or damaged settings file.
    Store("WndPosLeft", 300);
    // Width right minus left is -200 and height bottom minus top is 0; the start must still give a
    // visible window of at least the minimum tracking size.
    Store("WndPosRight", 100);
    Store("WndPosTop", 50);
    Store("WndPosBottom", 50);
    CMainFrame& frame = Start();
    EXPECT_GE(frame.frameGeometry().width(), CMainFrame::kMinTrackWidth);
    EXPECT_GE(frame.frameGeometry().height(), CMainFrame::kMinTrackHeight);
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(MainFrame, MenuItemsTextsAndIdsAsDocumented) {
    // Only Create is needed: the menu is complete before the window is shown.
    CMainFrame frame(m_platform);
    frame.Create(QString());
    const QStringList expected = {
        "&Project/&New\tCtrl+N=32772",
        "&Project/&Open...\tCtrl+O=32773",
        "&Project/&Save\tCtrl+S=32793",
        "&Project/Save &As...=32795",
        "&Project/-",
        "&Project/A&dd files...=32774",
        "&Project/&Remove files=32785",
        "&Project/&Edit properties...=32805",
        "&Project/R&efresh files=32821",
        "&Project/-",
        "&Project/E&xit\tAlt+X=32775",
        "&Metrics/File &metrics\tAlt+M=32781",
        "&Metrics/F&unction metrics\tAlt+F=32826",
        "&Metrics/&Class metrics=32828",
        "&Language/&C=32788",
        "&Language/C&++=32787",
        "&Language/&Visual Basic=32789",
        "&Language/&By file extension=32790",
        "&Language/-",
        "&Language/&Define extensions...=32792",
        "&View/&Project/&Auto sort files=32798",
        "&View/&Project/-",
        "&View/&Project/Show &full path=32799",
        "&View/&Project/Show &path=32800",
        "&View/&Project/Show &file name=32801",
        "&View/&Metrics/&Show full path=32802",
        "&View/&Metrics/&Gridlines=32830",
        "&View/&Metrics/&Columns...=32784",
        "&View/&Results/As list=32840",
        "&View/&Output/&Text file...=32803",
        // Items beyond the original menu, beside the ones they extend.
        "&View/&Output/Export &CSV...=32904",
        "&View/&Output/Chart &image...=32905",
        "&View/Optio&ns/Complexity &limit...=32906",
        "&View/&Functions=32900",
        "&View/C&hart=32902",
        "&View/-",
        "&View/&Toolbar=59392",
        "&View/&Status Bar=59393",
        "&View/S&plit=57653",
        "&View/-",
        "&View/&Always On Top=32786",
        "&Help/&Help Topics...=57666",
        "&Help/&About...=57664",
    };
    // The whole list is compared, so the order of the items and separators is checked too.
    EXPECT_EQ(MenuLines(frame.menuBar()), expected);
    // Each popup carries an object name that must be found exactly once.
    for (const char* name :
         {"menuProject", "menuMetrics", "menuLanguage", "menuView", "menuViewProject",
          "menuViewMetrics", "menuViewResults", "menuViewOutput", "menuHelp"}) {
        EXPECT_EQ(frame.findChildren<QMenu*>(QLatin1String(name)).size(), 1) << name;
    }
}

TEST_F(MainFrame, ToolbarButtonsInOrderWithTheirStatusTexts) {
    CMainFrame& frame = Start();
    QList<int> ids;
    for (QAction* action : frame.ToolBar()->actions()) {
        // Separators are recorded as 0 so that the grouping is checked along with the ids; each
        // button must have an icon.
        ids << (action->isSeparator() ? 0 : action->data().toInt());
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->data().toInt();
        }
    }
    // The Functions and chart panes (32901, 32903) join the metrics buttons.
    const QList<int> expected = {32778, 32777, 32794, 32780, 32783, 32806, 32823,
                                 0,     32782, 32827, 32901, 32903, 0,     32825,
                                 32833, 32824, 32841, 32796, 0,     57664};
    // Twenty places, three of them separators.
    EXPECT_EQ(ids, expected);
    // Only these two buttons are checked for being checkable.
    EXPECT_TRUE(frame.Action(32782)->isCheckable());
    EXPECT_TRUE(frame.Action(32796)->isCheckable());

    struct Case {
        int id;
        const char* status;
    };
    // Status texts of toolbar buttons and of menu-only commands such as New and Gridlines.
    for (const Case& c :
         {Case{32772, "Create new project"}, Case{32777, "Open project file [*.qvd]"},
          Case{32774, "Add source files from directory or DSF file to project"},
          Case{32780, "Add source from directory or DSF file to project"},
          Case{32785, "Remove source files directory or DSF file from project"},
          Case{32783, "Remove source directory or DSF file from project"},
          Case{32830, "Show gridlines"}, Case{32833, "Show/Hide gridlines"},
          Case{32837, "Analyze project source files, file metrics"}, Case{32836, "Class metrics"},
          Case{32790, "Code treatment depends on file extension"},
          Case{32792, "Define extensions for files analyze..."},
          Case{32786, "Stay always on the top"}, Case{57666, "Help topics..."}}) {
        ASSERT_NE(frame.Action(c.id), nullptr) << c.id;
        EXPECT_EQ(frame.Action(c.id)->statusTip(), QLatin1String(c.status)) << c.id;
    }

    // Only About shows a tool tip; the other buttons show their status text only.
    for (int id : {ID_TB_PROJECT_NEW, ID_APP_ABOUT}) {
        QWidget* button = frame.ToolBar()->widgetForAction(frame.Action(id));
        ASSERT_NE(button, nullptr);
        // A tool-tip help event sent straight to the button; the text is hidden first so a tip
        // left from the other button cannot pass.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QToolTip::hideText();
        QCoreApplication::sendEvent(button, &help);
        EXPECT_EQ(QToolTip::text(), id == ID_APP_ABOUT ? QStringLiteral("About") : QString()) << id;
    }
    QToolTip::hideText();

    // Pointing at a command shows its status text; afterwards "Ready" again.
    QStatusTipEvent tip(frame.Action(32823)->statusTip());
    QCoreApplication::sendEvent(&frame, &tip);
    EXPECT_EQ(frame.MessageText(), QStringLiteral("Refresh search"));
    QStatusTipEvent none((QString()));
    QCoreApplication::sendEvent(&frame, &none);
    EXPECT_EQ(frame.MessageText(), QStringLiteral("Ready"));
}

TEST_F(MainFrame, EveryCommandIdDispatchesAndUnknownIdsDoNot) {
    CMainFrame& frame = Start();
    // Every command definition must be handled (OnCommand returns true) and leave "Ready" in the
    // status bar.
    for (const CommandDef& def : AllCommands()) {
        switch (def.id) {
        case ID_APP_EXIT: // closes the window; tested on its own
        // About and Help Topics ask the platform for a dialog or a URL and Split starts moving the
        // bar with the keys; each is tested on its own.
        case ID_APP_ABOUT:
        case ID_HELP_TOPICS:
        case ID_WINDOW_SPLIT: continue;
        // Commands that open a dialog: the user cancels it.
        case ID_DEFINE_EXTS:
        case ID_METRICS_COLUMNS:
        case ID_TB_METRICS_COLUMNS:
            // A queued cancel for each command that opens a dialog, so no step waits for a user.
            m_platform.AnswerDialog([](CDialog&) { return IDCANCEL; });
            break;
        case ID_OUTPUT_TEXT_FILE:
        case ID_OUTPUT_CSV:
        // An empty file name answers the save chooser as a cancel.
        case ID_OUTPUT_CHART_IMAGE: m_platform.AnswerSaveFile(QString()); break;
        case ID_COMPLEXITY_LIMIT: m_platform.AnswerDialog([](CDialog&) { return IDCANCEL; }); break;
        // The project commands: the user cancels their dialogs.
        case ID_PROJECT_OPEN:
        case ID_TB_PROJECT_OPEN: m_platform.AnswerOpenFile(QString()); break;
        case ID_PROJECT_SAVE: // an untitled project is saved under a name asked for
        case ID_TB_PROJECT_SAVE:
        case ID_PROJECT_SAVE_AS: m_platform.AnswerSaveFile(QString()); break;
        case ID_ADD_FILES:
        case ID_TB_ADD_FILES: m_platform.AnswerDialog([](CDialog&) { return IDCANCEL; }); break;
        default: break;
        }
        EXPECT_TRUE(frame.OnCommand(def.id)) << def.id;
        EXPECT_EQ(frame.MessageText(), QStringLiteral("Ready")) << def.id;
    }
    // 12345 is no command id: OnCommand returns false and the window stays open.
    EXPECT_FALSE(frame.OnCommand(12345));
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(MainFrame, LanguageRadioMarksFromMenuAndShortcutKeys) {
    CMainFrame& frame = Start();
    struct Case {
        int id;
        int language;
    };
    // By file extension comes twice to show that choosing the checked item keeps it checked; the
    // list ends on C++ so the default is back.
    for (const Case& c : {Case{ID_LANG_C, 1}, Case{ID_LANG_VB, 2}, Case{ID_LANG_BY_EXT, 3},
                          Case{ID_LANG_BY_EXT, 3}, Case{ID_LANG_CPP, 0}}) {
        // As a click on the menu item does, including choosing the checked one again.
        frame.Action(c.id)->trigger();
        // Language indexes: C++ 0, C 1, Visual Basic 2, By file extension 3.
        EXPECT_EQ(frame.Language(), c.language);
        for (int id = kLanguageFirst; id <= kLanguageLast; ++id) {
            EXPECT_EQ(frame.IsMenuItemChecked(id), id == c.id) << c.id << " " << id;
        }
    }
    // A toolbar check button pressed by the user shows the flag, not Qt's own toggle.
    frame.Action(ID_TB_ALWAYS_ON_TOP)->trigger();
    // After the first trigger both the toolbar mark and the menu mark are on; the second trigger
    // clears the toolbar mark.
    EXPECT_TRUE(frame.IsMenuItemChecked(ID_TB_ALWAYS_ON_TOP));
    EXPECT_TRUE(frame.IsMenuItemChecked(ID_ALWAYS_ON_TOP));
    frame.Action(ID_TB_ALWAYS_ON_TOP)->trigger();
    EXPECT_FALSE(frame.IsMenuItemChecked(ID_TB_ALWAYS_ON_TOP));

    // Alt+X is Exit, also while the focus is in a pane.
    frame.ProjectTree()->setFocus();
    // Alt+X is sent to the tree, not the frame, and must still reach Exit, which stores the
    // settings.
    QTest::keyClick(frame.ProjectTree(), Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(!frame.isVisible());
    EXPECT_TRUE(TestStore().contains(QStringLiteral("Settings/WndPosMaximized")));
}

TEST_F(MainFrame, AltMIsFileMetricsNotTheMetricsMenu) {
    CMainFrame& frame = Start();
    QMenu* metrics = frame.menuBar()->findChild<QMenu*>(QStringLiteral("menuMetrics"));
    ASSERT_NE(metrics, nullptr);
    // An accepted ShortcutOverride means a shortcut claims Alt+M before the menu bar's access key
    // can.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_M, Qt::AltModifier);
    QCoreApplication::sendEvent(&frame, &override);
    EXPECT_TRUE(override.isAccepted()); // no menu access key gets it
    QTest::keyClick(&frame, Qt::Key_M, Qt::AltModifier);
    // The Metrics popup stays closed.
    EXPECT_FALSE(metrics->isVisible());
}

TEST_F(MainFrame, DraggedEdgeStopsAtTheMinimumSize) {
    // A 300 x 300 rectangle proposed while each edge is dragged.
    struct Case {
        SizingEdge edge;
        QRect expected;
    };
    // A 300 x 300 proposal against a minimum of 450 x 400. Dragging Left keeps the right edge at
    // 399, so left becomes 399 - 450 + 1 = -50; dragging Right keeps left at 100.
    const QRect proposed(100, 200, 300, 300);
    for (const Case& c : {
             // Left moves unless a right edge is dragged, and top moves unless a bottom edge is
             // dragged; the opposite edges stay where they were.
             Case{SizingEdge::Right, QRect(100, 100, 450, 400)},
             Case{SizingEdge::Left, QRect(-50, 100, 450, 400)},
             Case{SizingEdge::Bottom, QRect(-50, 200, 450, 400)},
             Case{SizingEdge::Top, QRect(-50, 100, 450, 400)},
             Case{SizingEdge::TopLeft, QRect(-50, 100, 450, 400)},
             Case{SizingEdge::TopRight, QRect(100, 100, 450, 400)},
             Case{SizingEdge::BottomLeft, QRect(-50, 200, 450, 400)},
             Case{SizingEdge::BottomRight, QRect(100, 200, 450, 400)},
         }) {
        QRect rect = proposed;
        CMainFrame::OnSizing(c.edge, rect);
        EXPECT_EQ(rect, c.expected) << static_cast<int>(c.edge);
    }
    // A rectangle already above the minimum is left unchanged.
    QRect big(0, 0, 800, 600);
    CMainFrame::OnSizing(SizingEdge::Left, big);
    EXPECT_EQ(big, QRect(0, 0, 800, 600));

    // The window itself refuses to become smaller.
    CMainFrame& frame = Start();
    // The client is asked for 300 x 300; the outer frame settles at the minimum 450 x 400.
    frame.resize(300, 300);
    QTRY_COMPARE(frame.frameGeometry().size(), QSize(450, 400));
    // minimumSize is for the client, so the frame margins are added to compare it with the outer
    // minimum.
    EXPECT_EQ(frame.minimumSize() + (frame.frameGeometry().size() - frame.size()), QSize(450, 400));
}

TEST_F(MainFrame, ListPaneTakesUpHeightChangesAndTotalsKeepTheirs) {
    // Only right and bottom are stored; the other window values keep their defaults.
    Store("WndPosRight", 700);
    Store("WndPosBottom", 500);
    CMainFrame& frame = Start();
    const QList<int> before = frame.RightSplitter()->sizes();
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(before[1], 100);

    // All 100 extra pixels go to the list; the totals pane stays 100.
    frame.resize(frame.width(), frame.height() + 100);
    QTRY_COMPARE(frame.RightSplitter()->sizes().value(0), before[0] + 100);
    EXPECT_EQ(frame.RightSplitter()->sizes().value(1), 100);

    // Split: the arrow keys move the bar; the totals pane keeps the new height.
    frame.OnCommand(ID_WINDOW_SPLIT);
    // Five Up presses and Return take the totals pane from 100 to 140.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(&frame, Qt::Key_Up);
    }
    QTest::keyClick(&frame, Qt::Key_Return);
    const int totals = frame.RightSplitter()->sizes().value(1);
    EXPECT_EQ(totals, 140);
    // Shrinking by 60 is taken by the list while the totals pane keeps its new 140.
    frame.resize(frame.width(), frame.height() - 60);
    QTRY_COMPARE(frame.RightSplitter()->sizes().value(1), totals);

    // Much smaller: the list keeps at least a sliver, nothing breaks.
    frame.resize(frame.width(), 0);
    // A short wait lets the resize events run; there is no condition to poll for.
    QTest::qWait(20);
    // The list keeps at least one pixel, so the splitter never hands all height to the totals.
    EXPECT_GE(frame.RightSplitter()->sizes().value(0), 1);

    // Minimizing and restoring leaves the panes as they were.
    frame.resize(frame.width(), 600);
    QTest::qWait(20);
    const QList<int> normal = frame.RightSplitter()->sizes();
    // Minimizing and restoring must not move the splitter bar.
    frame.showMinimized();
    QTest::qWait(20);
    frame.showNormal();
    QTest::qWait(20);
    EXPECT_EQ(frame.RightSplitter()->sizes(), normal);
}

TEST_F(MainFrame, ToolbarAndStatusBarCommandsHideAndShowWithTheirMarks) {
    CMainFrame& frame = Start();
    struct Case {
        int id;
        QWidget* bar;
    };
    for (const Case& c :
         {Case{ID_VIEW_TOOLBAR, frame.ToolBar()}, Case{ID_VIEW_STATUS_BAR, frame.StatusBar()}}) {
        // Both bars start shown; OnCommand hides a bar and clears its mark, and triggering the
        // action shows it and sets the mark again.
        EXPECT_TRUE(frame.IsMenuItemChecked(c.id)) << c.id;
        frame.OnCommand(c.id);
        EXPECT_FALSE(c.bar->isVisible()) << c.id;
        EXPECT_FALSE(frame.IsMenuItemChecked(c.id)) << c.id;
        frame.Action(c.id)->trigger();
        EXPECT_TRUE(c.bar->isVisible()) << c.id;
        EXPECT_TRUE(frame.IsMenuItemChecked(c.id)) << c.id;
    }
    // Closing the window does not turn the marks off.
    frame.close();
    // The mark survives closing, so the stored state is not turned off by the close itself.
    EXPECT_TRUE(frame.IsMenuItemChecked(ID_VIEW_TOOLBAR));
}

TEST_F(MainFrame, AlwaysOnTopTwiceReturnsToNormal) {
    CMainFrame& frame = Start();
    // The place is recorded because changing window flags must neither move nor resize the window.
    const QRect place = frame.frameGeometry();
    frame.OnCommand(ID_ALWAYS_ON_TOP);
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    // Both the widget's flags and the native window's flags are checked.
    EXPECT_TRUE(frame.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(frame.IsMenuItemChecked(ID_ALWAYS_ON_TOP));
    EXPECT_TRUE(frame.IsMenuItemChecked(ID_TB_ALWAYS_ON_TOP));
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.frameGeometry(), place);

    // The toolbar command toggles the same state, turning off both marks.
    frame.OnCommand(ID_TB_ALWAYS_ON_TOP);
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(frame.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(frame.IsMenuItemChecked(ID_ALWAYS_ON_TOP));
    EXPECT_FALSE(frame.IsMenuItemChecked(ID_TB_ALWAYS_ON_TOP));
    EXPECT_FALSE(frame.IsTopMost());
    EXPECT_EQ(frame.frameGeometry(), place);
}

TEST_F(MainFrame, CloseBoxOnAModifiedProjectAsksOnceAndStoresSettings) {
    CMainFrame& frame = Start();
    // Visual Basic is chosen so that a stored language of 2 proves the settings were written at
    // close.
    frame.OnCommand(ID_LANG_VB);
    frame.SetModified(true);
    // A single No answer: the prompt must appear once and the project is not saved.
    m_platform.AnswerMessage(IDNO);
    EXPECT_TRUE(frame.close());
    // The last thing shown is the save prompt naming the untitled project.
    EXPECT_EQ(m_platform.shown().back().text, QStringLiteral("Save your changes to Untitled ?"));
    EXPECT_FALSE(frame.IsModified());
    EXPECT_EQ(Stored("CurrLanguage").toInt(), 2);
    EXPECT_EQ(Stored("WndPosMaximized").toInt(), 0);
}

TEST_F(MainFrame, ExitOnAModifiedProjectClearsTheFlagBeforeTheWindowCloses) {
    CMainFrame& frame = Start();
    frame.SetModified(true);
    // Only one answer is queued, so the modified flag must be cleared before the close, or the
    // close would prompt again and find no answer.
    m_platform.AnswerMessage(IDNO);
    frame.OnCommand(ID_APP_EXIT);
    EXPECT_FALSE(frame.IsModified()); // so closing does not ask again
    // Settings are stored by the exit itself.
    EXPECT_TRUE(TestStore().contains(QStringLiteral("Settings/CurrLanguage")));
    QTRY_VERIFY(!frame.isVisible());
}

TEST_F(MainFrame, CommandLinePathIsOpenedWithTheWindowShown) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my project.qvd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The shell splits a path with a blank into two arguments.
    const qsizetype blank = path.indexOf(QLatin1Char(' '));
    // The path is split at the blank into two arguments; the start must join them back into one
    // path.
    CMainFrame& frame = Start({path.left(blank), path.mid(blank + 1)});
    // No pending path: the project was opened during the start, not left for later.
    EXPECT_TRUE(frame.PendingOpenPath().isEmpty());
    EXPECT_EQ(frame.ProjectPath(), path);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("my project.qvd - Kestrum"));
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(MainFrame, HelpTopicsOpensThePageOrShowsTheErrorWithItsPath) {
    CMainFrame& frame = Start();
    const QString path = CMainFrame::HelpFilePath();
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();

    // A successful URL open is recorded with its URL as the only thing shown.
    m_platform.AnswerUrl(true);
    frame.OnCommand(ID_HELP_TOPICS);
    ASSERT_EQ(m_platform.shown().size(), 1u);
    EXPECT_EQ(m_platform.shown()[0].url, QUrl::fromLocalFile(path));

    // A failed open records the attempt and then the message, so three entries with the message at
    // index 2.
    m_platform.AnswerUrl(false);
    m_platform.AnswerMessage(IDOK);
    frame.OnCommand(ID_HELP_TOPICS);
    ASSERT_EQ(m_platform.shown().size(), 3u);
    const CScriptedPlatform::Shown& message = m_platform.shown()[2];
    EXPECT_EQ(message.kind, CScriptedPlatform::Kind::Message);
    EXPECT_EQ(message.text, QStringLiteral("Error opening Kestrum help file: ") + path);
    EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    // The message names the help file by its absolute path.
    EXPECT_TRUE(QDir::isAbsolutePath(path));
}

// The help page must be a regular file, asked without opening it: a FIFO or
// a device in its place, or a page out of reach, gets the error message and
// nothing is handed to the browser. The window's file system says what is there.
TEST_F(MainFrame, HelpTopicsRefusesAHelpPathThatIsNoRegularFile) {
    // A file system whose stat answers for the help path alone, with the given mode or by failing
    // with the given errno; other paths go to the base.
    class HelpPathAs : public kestrum::FileSystem {
    public:
        HelpPathAs(mode_t mode, int error) : mode_(mode), error_(error) {}
        int stat(const char* path, struct stat* st) const override {
            if (QFile::decodeName(path) != CMainFrame::HelpFilePath())
                return FileSystem::stat(path, st);
            if (error_ != 0) {
                errno = error_;
                return -1;
            }
            *st = {};
            // Only the file type bits are set, so the check must rest on the mode alone.
            st->st_mode = mode_;
            return 0;
        }

    private:
        mode_t mode_;
        int error_;
    };
    CMainFrame& frame = Start();
    const QString path = CMainFrame::HelpFilePath();
    // A FIFO, a character device, a folder, a missing file and a file out of reach.
    const HelpPathAs cases[] = {
        {S_IFIFO | 0600, 0}, {S_IFCHR | 0666, 0}, {S_IFDIR | 0755, 0}, {0, ENOENT}, {0, EACCES}};
    for (const HelpPathAs& fs : cases) {
        // One OK per case for the error message.
        m_platform.AnswerMessage(IDOK); // and no address: opening one fails the test
        // The file system is set for one command and restored at once, because each one lives in
        // the local array.
        frame.SetFileSystem(fs);
        frame.OnCommand(ID_HELP_TOPICS);
        frame.SetFileSystem(kestrum::systemFileSystem());
        // The shown list grows over the loop, so the last entry is the message of this case.
        ASSERT_FALSE(m_platform.shown().empty());
        const CScriptedPlatform::Shown& shown = m_platform.shown().back();
        EXPECT_EQ(shown.kind, CScriptedPlatform::Kind::Message);
        EXPECT_EQ(shown.text, QStringLiteral("Error opening Kestrum help file: ") + path);
    }
}

TEST_F(MainFrame, AboutBoxClosesOnlyWithOk) {
    CMainFrame& frame = Start();
    // The callback plays the whole about box while it is open.
    m_platform.AnswerDialog([this](CDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("aboutDialog"));
        auto* about = dynamic_cast<CAboutDlg*>(&dialog);
        EXPECT_NE(about, nullptr);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(),
                  QStringLiteral("Kestrum version 1.01"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("aboutWww"))->text(),
                  QStringLiteral("WWW: " KESTRUM_WEB_URL));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("aboutMail"))->text(),
                  QStringLiteral("E-MAIL: " KESTRUM_SUPPORT_MAIL));

        // Shown so that the layout gives the controls their real widths.
        dialog.show();
        // Every text fits its control.
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            // Labels and buttons must be no narrower than their size hints.
            if (qobject_cast<QLabel*>(control) != nullptr ||
                qobject_cast<QPushButton*>(control) != nullptr) {
                EXPECT_GE(control->width(), control->sizeHint().width())
                    << control->objectName().toStdString();
            }
        }
        // Escape must not close the box, and m_bOk stays false.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(about->m_bOk);

        // One URL answer each for Visit and Write; the box stays open after both.
        m_platform.AnswerUrl(true);
        m_platform.AnswerUrl(true);
        dialog.findChild<QPushButton*>(QStringLiteral("aboutVisit"))->click();
        dialog.findChild<QPushButton*>(QStringLiteral("aboutWrite"))->click();
        EXPECT_TRUE(dialog.isVisible());

        // Only OK closes the box and sets m_bOk.
        dialog.findChild<QPushButton*>(QStringLiteral("aboutOk"))->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(about->m_bOk);
        return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    frame.OnCommand(ID_APP_ABOUT);
    // Shown holds the dialog, then the web URL at 1 and the mail URL with its mailto: prefix at 2.
    ASSERT_EQ(m_platform.shown().size(), 3u);
    EXPECT_EQ(m_platform.shown()[1].url, QUrl(QStringLiteral(KESTRUM_WEB_URL)));
    EXPECT_EQ(m_platform.shown()[2].url, QUrl(QStringLiteral("mailto:" KESTRUM_SUPPORT_MAIL)));
}
