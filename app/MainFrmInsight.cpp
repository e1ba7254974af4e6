// What the main window offers beyond its three panes: the Functions pane
// (every function of the last run), the run chart, the mark of rows above
// the complexity limit, the CSV export of the metrics list and the folders,
// project files and Kestrum projects dropped on the window.
#include "MainFrm.h"

#include "ComplexityLimitDlg.h"
#include "DlgAddFiles.h"
#include "FunctionsView.h"
#include "ListViewEx.h"
#include "Platform.h"
#include "ProfileSection.h"
#include "Resource.h"
#include "RunChart.h"
#include "WholeFile.h"

#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>

#include <string>
#include <vector>

#include "project/core/project_file.h"
#include "project/core/source_path.h"
#include "run/core/csv.h"
#include "run/core/file_system.h"
#include "tarnel.h"

namespace {

const QString kCsvName = QStringLiteral("Metrics");
const QString kCsvFilter = QStringLiteral("CSV file (*.csv);;All Files (*)");
const QString kChartName = QStringLiteral("Chart");
const QString kChartFilter = QStringLiteral("PNG image (*.png);;SVG image (*.svg)");

// The size a chart is drawn at when it is saved while its pane is closed.
const QSize kHiddenChartSize(900, 360);

QDockWidget* NewDock(const QString& title, const QString& name, QWidget* content,
                     QMainWindow* window) {
    auto* dock = new QDockWidget(title, window);
    dock->setObjectName(name);
    dock->setWidget(content);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    return dock;
}

// The CSV text of the metrics list: the header, then per row the file's full
// path and the texts of the shown columns, as the command line writes them.
std::string CsvBytes(const CListViewEx& view) {
    const kestrum::ColumnOrder order = ListColumnOrder(view);
    const int shown = kestrum::shownColumnCount(order);
    const CListCtrl& rows = view.GetListCtrl();
    std::string out;
    out.reserve(static_cast<std::size_t>(rows.GetItemCount()) * 128 + 256);
    kestrum::appendCsvHeader(out, order);
    std::vector<std::string> fields;
    for (int r = 0; r < rows.GetItemCount(); ++r) {
        fields.clear();
        // The row shows a file name or the full path; the record has the path.
        const auto* record = static_cast<const FileRecord*>(rows.GetItemData(r));
        if (record != nullptr && record->path != nullptr)
            fields.emplace_back(record->path);
        else
            fields.push_back(QFile::encodeName(rows.GetItemText(r, 0)).toStdString());
        for (int k = 1; k < shown; ++k)
            fields.push_back(rows.GetItemText(r, k).toStdString());
        kestrum::appendCsvRecord(out, fields);
    }
    return out;
}

// The size a pane gets across its dock area when it is first shown.
constexpr int kChartPaneWidth = 380;
constexpr int kFunctionsPaneHeight = 260;

// Shows a hidden pane, hides a shown one; a pane shown for the first time
// gets a useful size.
void Toggle(QMainWindow* window, QDockWidget* dock, int size, Qt::Orientation across) {
    const bool show = dock->isHidden();
    dock->setVisible(show);
    if (show && !dock->property("sized").toBool()) {
        dock->setProperty("sized", true);
        // Once the window has laid the pane out: before that the size is lost.
        QTimer::singleShot(
            0, dock, [window, dock, size, across] { window->resizeDocks({dock}, {size}, across); });
    }
}

} // namespace

void CMainFrame::CreateRunViews() {
    m_pFunctionsView = new CFunctionsView(this);
    m_wndFunctionsDock = NewDock(QStringLiteral("Functions"), QStringLiteral("functionsDock"),
                                 m_pFunctionsView, this);
    m_pRunChart = new CRunChart(this);
    m_wndChartDock =
        NewDock(QStringLiteral("Chart"), QStringLiteral("chartDock"), m_pRunChart, this);
    // The functions under the panes, the chart at the right from top to bottom.
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, m_wndFunctionsDock);
    addDockWidget(Qt::RightDockWidgetArea, m_wndChartDock);
    for (QDockWidget* dock : {m_wndFunctionsDock, m_wndChartDock}) {
        dock->hide();
        // Closing a pane with its own button takes its mark off too.
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { UpdateCommandUI(); });
    }
    connect(m_pFunctionsView, &CFunctionsView::openFileRequested, this,
            [this](const QString& path) {
                SelectFileInList(path);
                m_platform.OpenUrl(QUrl::fromLocalFile(path));
            });
    RefreshRunViews();
}

void CMainFrame::OnViewFunctions() {
    Toggle(this, m_wndFunctionsDock, kFunctionsPaneHeight, Qt::Vertical);
}

void CMainFrame::OnViewChart() {
    Toggle(this, m_wndChartDock, kChartPaneWidth, Qt::Horizontal);
}

void CMainFrame::RefreshRunViews() {
    m_pFunctionsView->SetTable(&m_functionTable);
    m_pRunChart->SetTable(m_functionTable);
}

void CMainFrame::ApplyComplexityLimit() {
    m_pListView->SetComplexityLimit(m_nComplexityLimit);
    m_pFunctionsView->SetComplexityLimit(m_nComplexityLimit);
}

void CMainFrame::OnComplexityLimit() {
    CComplexityLimitDlg dialog(m_platform, this);
    dialog.m_nLimit = m_nComplexityLimit;
    if (dialog.DoModal() != IDOK)
        return;
    m_nComplexityLimit = dialog.m_nLimit;
    CProfileSection(kSettingsSection).WriteInt(Setting::ComplexityLimit, m_nComplexityLimit);
    ApplyComplexityLimit();
}

bool CMainFrame::SelectFileInList(const QString& path) {
    CListCtrl& rows = m_pListView->GetListCtrl();
    const QByteArray wanted = QFile::encodeName(path);
    for (int r = 0; r < rows.GetItemCount(); ++r) {
        const auto* record = static_cast<const FileRecord*>(rows.GetItemData(r));
        if (record != nullptr && record->path != nullptr && wanted == record->path) {
            rows.SelectItem(r);
            m_pListView->scrollTo(rows.index(r, 0));
            return true;
        }
    }
    return false;
}

void CMainFrame::OnOutputCsv() {
    const QString path = m_platform.GetSaveFileName(this, QStringLiteral("Export CSV"),
                                                    QDir::home().filePath(kCsvName), kCsvFilter,
                                                    QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    if (!WriteWholeFile(path, CsvBytes(*m_pListView), FileSystem())) {
        m_platform.MessageBox(this, QStringLiteral("Can't write file: ") + path,
                              MessageIcon::Exclamation);
    }
}

void CMainFrame::OnOutputChartImage() {
    const QString path = m_platform.GetSaveFileName(this, QStringLiteral("Save chart"),
                                                    QDir::home().filePath(kChartName), kChartFilter,
                                                    QStringLiteral("png"));
    if (path.isEmpty())
        return;
    if (m_wndChartDock->isHidden())
        m_pRunChart->resize(kHiddenChartSize);
    const bool svg = kestrum::endsWithIgnoringCase(QFile::encodeName(path).toStdString(), ".svg");
    const QByteArray bytes = m_pRunChart->ImageBytes(svg);
    if (bytes.isEmpty() || !WriteWholeFile(path, bytes, FileSystem())) {
        m_platform.MessageBox(this, QStringLiteral("Can't write file: ") + path,
                              MessageIcon::Exclamation);
    }
}

// --- Drag and drop ---

CMainFrame::DropKind CMainFrame::ClassifyDrop(const QList<QUrl>& urls) const {
    if (urls.isEmpty() || m_bRunning)
        return DropKind::Refused;
    bool sources = false;
    bool project = false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            return DropKind::Refused;
        // Asked without opening the path: a dropped FIFO or device is refused
        // without the window waiting on it.
        const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
        const kestrum::PathKind kind = kestrum::pathKind(path, FileSystem());
        if (kind == kestrum::PathKind::Directory)
            sources = true;
        else if (kind == kestrum::PathKind::RegularFile &&
                 kestrum::endsWithIgnoringCase(path, ".dsp"))
            sources = true;
        else if (kind == kestrum::PathKind::RegularFile &&
                 kestrum::endsWithIgnoringCase(path, ".qvd"))
            project = true;
        else
            return DropKind::Refused;
    }
    // A project replaces the whole tree: it comes alone.
    if (project)
        return urls.size() == 1 ? DropKind::Project : DropKind::Refused;
    return sources ? DropKind::Sources : DropKind::Refused;
}

bool CMainFrame::DropUrls(const QList<QUrl>& urls) {
    switch (ClassifyDrop(urls)) {
    case DropKind::Refused: return false;
    case DropKind::Project:
        // Open asks the save question first when the project is modified.
        m_strOpenPath = urls.front().toLocalFile();
        OnCommand(ID_PROJECT_OPEN);
        return true;
    case DropKind::Sources: break;
    }
    for (const QUrl& url : urls) {
        // The source dialog, filled in as the user would with the extension
        // list used last, confirmed without being shown: the same checks,
        // history, search and messages as Add files.
        const QString path = url.toLocalFile();
        const std::string bytes = QFile::encodeName(path).toStdString();
        const bool directory =
            kestrum::pathKind(bytes, FileSystem()) == kestrum::PathKind::Directory;
        CDlgAddFiles dialog(m_platform, this);
        dialog.m_bAddMode = 1;
        dialog.m_bSubdirectories = 1;
        dialog.m_bFromDirectory = directory ? 1 : 0;
        // A folder's source path is its absolute path with "." and ".." parts
        // folded away, ending with the separator.
        dialog.m_strPath = directory
                               ? QFile::decodeName(QByteArray::fromStdString(kestrum::absolutePath(
                                     bytes + kestrum::kSeparator, kestrum::currentDirectory(),
                                     kestrum::ParentParts::Fold)))
                               : path;
        dialog.OnInitDialog();
        dialog.OnOK();
        if (dialog.result() == QDialog::Accepted)
            AddSourceFromDialog(dialog);
    }
    UpdateCommandUI();
    SetMessageText(QStringLiteral("Ready"));
    return true;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
    // A refused drag shows the "no" cursor; nothing else tells the user.
    if (event->mimeData()->hasUrls() &&
        ClassifyDrop(event->mimeData()->urls()) != DropKind::Refused)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasUrls() && DropUrls(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}
