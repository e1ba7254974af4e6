// CMainFrame, Orbek's main window. It owns the three panes (project tree on
// the left, metrics list top right, totals bottom right), the menu, toolbar
// and status bar, keeps the project state and receives every command. The
// window itself stays thin: the project, source, run, report, output and
// view commands are members defined in their own MainFrm*.cpp files.
#pragma once

#include <QMainWindow>
#include <QSplitter>
#include <QString>
#include <QUrl>
#include <array>
#include <map>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Commands.h"
#include "ItemHints.h"
#include "ProfileSection.h"
#include "run/core/columns.h"
#include "run/core/file_system.h"
#include "run/core/function_table.h"
#include "run/core/language.h"
#include "run/core/search_record.h"

class CDlgAddFiles;
class CFunctionsView;
class CListViewEx;
class CPlatform;
class CRunChart;
class CTotalsView;
class CTreeViewEx;
class QAction;
class QDockWidget;
class QLabel;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QTreeWidgetItem;
struct mtrc_search;
namespace kestrum {
struct RunTotals;
}

// A splitter of two panes that keeps one pane's size when the splitter
// itself changes size: the other pane takes up the whole change but stays at
// least 1 pixel. Dragging the bar sets the kept size anew.
class CPaneSplitter : public QSplitter {
public:
    CPaneSplitter(Qt::Orientation orientation, int keptPane, QWidget* parent);

    void SetKeptSize(int size);
    int KeptSize() const { return m_nKeptSize; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Apply();

    int m_nKeptPane;
    int m_nKeptSize = 0;
};

// The order of the columns a list shows, in the form the core takes.
kestrum::ColumnOrder ListColumnOrder(const CListViewEx& view);

// Which border or corner the user drags while resizing the window.
enum class SizingEdge { Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The smallest outer size the user can drag the window to.
    static constexpr int kMinTrackWidth = 450;
    static constexpr int kMinTrackHeight = 400;
    static constexpr int kRecentCount = 4;

    explicit CMainFrame(CPlatform& platform, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds panes, toolbar, status bar and progress bar, loads the settings
    // and takes the project path of the command line (empty: none). With a
    // path, shows the window and performs Open before it returns.
    bool Create(const QString& openPath);

    // Performs the command `id` as its menu item, button or key would.
    // Returns false for an id the table does not know.
    bool OnCommand(int id);

    // The QAction of a command id (menu item or toolbar button), or null.
    QAction* Action(int id) const;

    // Menu marks: the mark is the option's state.
    void CheckMenuItem(int id, bool checked);
    bool IsMenuItemChecked(int id) const;
    void CheckMenuRadioItem(int first, int last, int id);

    // Sets the toolbar buttons' pressed states from the flags.
    void UpdateCommandUI();

    void LoadSettings();
    void SaveSettings();

    // The text of the status bar's message pane; "Ready" after each command.
    void SetMessageText(const QString& text);
    QString MessageText() const;

    // Corrects a proposed outer rectangle while `edge` is dragged so that the
    // window is at least kMinTrackWidth x kMinTrackHeight; the edge opposite
    // the dragged one stays where it is.
    static void OnSizing(SizingEdge edge, QRect& rect);

    // The full path of the help page.
    static QString HelpFilePath();

    CPlatform& Platform() { return m_platform; }

    // The file system the window reads and writes its files through (the
    // project file, the text output, the CSV export, the chart image); the
    // system's own unless a test puts a double in its place. The object
    // must outlive the window.
    const kestrum::FileSystem& FileSystem() const { return *m_pFileSystem; }
    void SetFileSystem(const kestrum::FileSystem& fs) { m_pFileSystem = &fs; }

    // --- Command handlers (by the file that defines them) ---

    // MainFrm.cpp: the shell.
    void OnLangC();
    void OnLangCpp();
    void OnLangVb();
    void OnLangByExt();
    void OnAlwaysOnTop();
    void OnAppExit();
    void OnViewToolbar();
    void OnViewStatusBar();
    void OnWindowSplit();
    void OnHelpTopics();
    void OnAppAbout();

    // MainFrmProject.cpp: the project file and the recent projects.
    void OnProjectNew();
    void OnProjectOpen();
    void OnProjectSave();
    void OnProjectSaveAs();
    void OnRecent1() { OnRecentProject(0); }
    void OnRecent2() { OnRecentProject(1); }
    void OnRecent3() { OnRecentProject(2); }
    void OnRecent4() { OnRecentProject(3); }
    void OnRecentProject(int index);
    void PromptSave();
    void LoadRecentList();
    void UpdateRecentMenu();
    void AddToRecent(const QString& path);
    // Save's writer: false, after telling the user, when the file could not be written.
    bool SaveProject();

    // MainFrmSources.cpp: turning sources into files.
    void OnAddFiles();
    void OnRemoveFiles();
    void OnEditProperties();
    void OnRefreshFiles();
    // Runs the search of one source and hangs its files under the source's
    // item, which owns the record; sets m_hCurrentSource (null on failure).
    void SearchAndFill(mtrc_search* search, QTreeWidgetItem* item);
    // The same for a new source: a new item takes the record when the search
    // finds files; otherwise the handle keeps it.
    void SearchAndFill(kestrum::SearchHandle& newSource);
    // Drops the metrics list rows that refer to records about to be released.
    void ForgetRecords(const std::unordered_set<const void*>& records);

    // MainFrmRun.cpp: the file metrics run.
    void OnFileMetrics();
    // While a run is active every command but File metrics is disabled.
    void EnableCommandsForRun(bool running);
    static bool IsFileMetricsCommand(int id);

    // MainFrmReports.cpp: function and class reports of one file.
    void OnFunctionMetrics();
    void OnClassMetrics();

    // MainFrmOutput.cpp: the text output.
    void OnOutputTextFile();

    // MainFrmViews.cpp: options of the tree, the list and the totals pane,
    // the column chooser and the extension definitions.
    void OnPrjAutoSort();
    void OnPrjShowFullPath();
    void OnPrjShowPath();
    void OnPrjShowFileName();
    void OnMetricsFullPath();
    void OnMetricsGridlines();
    void OnMetricsColumns();
    void OnResultsAsList();
    void OnDefineExts();

    // MainFrmInsight.cpp: views of the whole run, the complexity mark, the
    // CSV export and what is dropped on the window.
    void OnViewFunctions();
    void OnViewChart();
    void OnOutputCsv();
    void OnOutputChartImage();
    void OnComplexityLimit();
    // Shows the functions the last run gathered in the Functions view and the chart.
    void RefreshRunViews();
    // Marks the rows above m_nComplexityLimit in the metrics list and the Functions view.
    void ApplyComplexityLimit();
    // Selects and shows the metrics list row of a file; false when no row has it.
    bool SelectFileInList(const QString& path);
    // What dropping these URLs on the window does.
    enum class DropKind {
        Refused, // anything else: the cursor says no
        Sources, // folders and project files (.dsp): added as sources
        Project, // one project file (.qvd): opened
    };
    DropKind ClassifyDrop(const QList<QUrl>& urls) const;
    // Performs a drop; false when it was refused.
    bool DropUrls(const QList<QUrl>& urls);

    // MainFrmSources.cpp: adds the source a confirmed source dialog describes.
    void AddSourceFromDialog(const CDlgAddFiles& dialog);

    // --- What the window holds, for its owner, the tests and the benchmark ---

    // The panes and bars; each exists once Create has run.
    CListViewEx* MetricsList() const { return m_pListView; }
    CTreeViewEx* ProjectTree() const { return m_pTreeView; }
    CTotalsView* TotalsPane() const { return m_pTotalsView; }
    CFunctionsView* FunctionsView() const { return m_pFunctionsView; }
    CRunChart* RunChart() const { return m_pRunChart; }
    QDockWidget* FunctionsDock() const { return m_wndFunctionsDock; }
    QDockWidget* ChartDock() const { return m_wndChartDock; }
    CPaneSplitter* OuterSplitter() const { return m_wndSplitter; }
    CPaneSplitter* RightSplitter() const { return m_wndSplitterRight; }
    QProgressBar* ProgressBar() const { return m_wndProgress; }
    QStatusBar* StatusBar() const { return m_wndStatusBar; }
    QToolBar* ToolBar() const { return m_wndToolBar; }

    // The project: its file (empty: untitled), the unsaved-changes mark and
    // the source item the last search filled (null when it failed).
    const QString& ProjectPath() const { return m_strProjectPath; }
    // Names the project's file without reading or writing it; Save writes there.
    void SetProjectPath(const QString& path) { m_strProjectPath = path; }
    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified) { m_bModified = modified; }
    QTreeWidgetItem* CurrentSource() const { return m_hCurrentSource; }
    // The project Open reads next without asking (empty: Open shows its dialog).
    const QString& PendingOpenPath() const { return m_strOpenPath; }

    // The recent projects, most recent first, and which of them the menu shows.
    const std::array<QString, kRecentCount>& RecentProjects() const { return m_strRecent; }
    bool IsRecentShown(int index) const { return m_bRecentShown[index]; }
    bool HasRecentSeparator() const { return m_bRecentSeparator; }

    // The options, as their menu marks show them.
    auto Language() const { return m_nLanguage; }
    int ShowType() const { return m_nShowType; }
    bool IsTopMost() const { return m_bTopMost; }
    bool SortsAutomatically() const { return m_bAutoSort; }
    bool ShowsFullPath() const { return m_bFullPath; }
    bool ShowsGridLines() const { return m_bGridLines; }
    bool ShowsResultsAsList() const { return m_bResultsAsList; }
    int ComplexityLimit() const { return m_nComplexityLimit; }
    // The extensions the by-extension mode gives to a language, as loaded.
    std::vector<std::string> LanguageExtensions(int language) const {
        return {m_pLangExts[language], m_pLangExts[language] + m_nLangExtCount[language]};
    }

    // The file metrics run: active, analysing, and asked to stop.
    bool IsRunning() const { return m_bRunning; }
    bool IsAnalyzing() const { return m_bAnalyzing; }
    bool IsStopRequested() const { return m_bStopRequest; }
    // Asks the run to stop after its current file. The next run starts by
    // dropping a request that no run saw.
    void RequestStop() { m_bStopRequest = true; }
    // How often a run lets window events through; 0: after every file.
    void SetPumpInterval(int milliseconds) { m_nPumpIntervalMs = milliseconds; }
    // Every function of the last run.
    const kestrum::FunctionTable& Functions() const { return m_functionTable; }
    // Whether the run makes its function table on a thread beside it (the
    // default with two cores or more), or asks for the lists itself.
    void SetFunctionTableBesideRun(bool beside) { m_bTableBesideRun = beside; }

private:
    CPaneSplitter* m_wndSplitter = nullptr;      // outer: tree | right column
    CPaneSplitter* m_wndSplitterRight = nullptr; // right column: list over totals
    CListViewEx* m_pListView = nullptr;          // top right: the metrics list
    CTreeViewEx* m_pTreeView = nullptr;          // left: the project tree
    CTotalsView* m_pTotalsView = nullptr;        // bottom right: totals and messages
    QTreeWidgetItem* m_hCurrentSource = nullptr; // source item of the last search
    QString m_strProjectPath;                    // empty: untitled project
    int m_nLanguage = kestrum::LangModeCpp;      // a kestrum::LanguageMode
    int m_nLastHeight = 0;                       // outer window height at the last size change
    std::array<std::string*, kestrum::kLanguageCount> m_pLangExts{}; // by-extension mode's arrays
    std::array<int, kestrum::kLanguageCount> m_nLangExtCount{};
    int m_nDefaultLanguage = kestrum::LangModeCpp;
    bool m_bAutoSort = false;
    int m_nShowType = 2; // 0 full path, 1 path, 2 file name
    bool m_bTopMost = false;
    bool m_bAnalyzing = false;
    bool m_bFullPath = false;
    bool m_bGridLines = false;
    bool m_bResultsAsList = false;
    QProgressBar* m_wndProgress = nullptr;
    std::array<QString, kRecentCount> m_strRecent;
    std::array<bool, kRecentCount> m_bRecentShown{};
    bool m_bRecentSeparator = false;
    bool m_bModified = false;
    bool m_bRunning = false;
    bool m_bStopRequest = false;
    int m_nPumpIntervalMs = 40;    // the run lets window events through this often; 0: every file
    bool m_bCloseAfterRun = false; // the window was closed during a run: close once it stopped
    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QString m_strOpenPath; // for Open: empty means ask with a dialog

    kestrum::FunctionTable m_functionTable; // every function of the last run
    // The function table is made on a thread beside the run when there is a
    // second core for it.
    bool m_bTableBesideRun = std::thread::hardware_concurrency() >= 2;
    CFunctionsView* m_pFunctionsView = nullptr;
    CRunChart* m_pRunChart = nullptr;
    QDockWidget* m_wndFunctionsDock = nullptr;
    QDockWidget* m_wndChartDock = nullptr;
    int m_nComplexityLimit = kDefaultComplexityLimit; // mark above it; 0: off

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateClient();
    void CreateRunViews();
    void CreateActions();
    void CreateMenu();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateMinimumSize();
    void ApplyPendingRect();
    void FillSource(mtrc_search* search, QTreeWidgetItem* item, kestrum::SearchHandle* newSource);
    void SetLanguage(int language, int id);
    void SetTopMost(bool on);
    bool HandleSplitKey(QKeyEvent* key);
    void OnActionTriggered(QAction* action);

    // MainFrmRun.cpp: the ends of a run and its by-extension tables.
    void LoadLanguageTables();
    void StopRun();
    void AbortRun(const QString& text);
    void WriteFileMetricsReport(int fileCount, const kestrum::RunTotals& totals);
    void LeaveRun();

    CPlatform& m_platform;
    const kestrum::FileSystem* m_pFileSystem = &kestrum::systemFileSystem();
    std::map<int, QAction*> m_actions; // every command id's action
    QLabel* m_wndMessage = nullptr;    // the status bar's message pane
    QRect m_rcPending;                 // stored outer rectangle, applied once the frame is known
    bool m_bSplitTracking = false;     // Split: the arrow keys move the splitter bars
};
