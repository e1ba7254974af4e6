// The file metrics run of the main window: measures every ticked file of
// every ticked source in tree order, writes one row per file into the metrics
// list and ends with the FILE METRICS report in the totals pane. The values,
// the totals and the report text come from the shared core (run/core); this
// file only walks the tree, shows progress and lets window events through
// between files. A second File metrics while a run is active stops it.
#include "MainFrm.h"

#include "FunctionsView.h"
#include "ListViewEx.h"
#include "NameText.h"
#include "Platform.h"
#include "ProfileSection.h"
#include "Resource.h"
#include "TotalsView.h"
#include "TreeViewEx.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QTreeWidgetItem>

#include <climits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run/core/columns.h"
#include "run/core/function_worker.h"
#include "run/core/language.h"
#include "run/core/metrics.h"
#include "run/core/reports.h"
#include "tarnel.h"

namespace {

const QString kAnalyzingStatus = QStringLiteral("Analyzing files... hit 'Analyze' again to stop");
const QString kAnalyzingPane = QStringLiteral("Analyzing...\n");
const QString kUserCancelStatus = QStringLiteral("User cancel.");
const QString kReadyStatus = QStringLiteral("Ready");

// The progress bar's range is an int: a byte total above that is shown
// scaled down by a power of two.
int ProgressShift(long long bytes) {
    int shift = 0;
    while ((bytes >> shift) > INT_MAX) {
        ++shift;
    }
    return shift;
}

QString FromBytes(const std::string& text) {
    return FromNameBytes(text);
}

} // namespace

kestrum::ColumnOrder ListColumnOrder(const CListViewEx& view) {
    kestrum::ColumnOrder order;
    order.fill(-1);
    const int count = std::min<int>(view.GetColumnCount(), kestrum::kFileColumnCount);
    for (int k = 0; k < count; ++k) {
        order[k] = view.GetColumnOrder()[k];
    }
    return order;
}

bool CMainFrame::IsFileMetricsCommand(int id) {
    return id == ID_FILE_METRICS || id == ID_TB_FILE_METRICS || id == ID_FILE_METRICS_2;
}

void CMainFrame::EnableCommandsForRun(bool running) {
    // Nothing may delete the records the run walks, change the list's columns
    // or take over the totals pane while the run lets events through.
    for (const auto& [id, action] : m_actions) {
        if (!IsFileMetricsCommand(id)) {
            action->setEnabled(!running);
        }
    }
    UpdateCommandUI();
}

void CMainFrame::OnFileMetrics() {
    SetMessageText(kAnalyzingStatus);
    if (m_bRunning) {
        // The running run sees the request after its current file.
        m_bStopRequest = true;
        return;
    }
    m_bRunning = true;
    m_bAnalyzing = true;
    m_bStopRequest = false;
    EnableCommandsForRun(true);
    m_pTreeView->setEnabled(false);

    m_pTotalsView->SetText(kAnalyzingPane);
    if (m_bResultsAsList) {
        m_pTotalsView->SetAsList(false);
    }
    CListCtrl& list = m_pListView->GetListCtrl();
    if (m_pTreeView->topLevelItemCount() > 0) {
        list.DeleteAllItems();
    }
    // The functions of this run replace those of the last; the views let go
    // of the old table before it is emptied.
    m_pFunctionsView->SetTable(nullptr);
    m_functionTable.clear();

    // Counting pass: a file is taken when both its source and itself are
    // ticked. The tree cannot change during the run (it and every command
    // that edits it are disabled), so the taken records are kept for the loop.
    std::vector<FileRecord*> taken;
    long long bytes = 0;
    for (int s = 0; s < m_pTreeView->topLevelItemCount(); ++s) {
        const QTreeWidgetItem* source = m_pTreeView->topLevelItem(s);
        if (!CTreeViewEx::IsChecked(source)) {
            continue;
        }
        for (int f = 0; f < source->childCount(); ++f) {
            const QTreeWidgetItem* file = source->child(f);
            FileRecord* record = CTreeViewEx::FileRecordOf(file);
            if (CTreeViewEx::IsChecked(file) && record != nullptr && record->path != nullptr) {
                taken.push_back(record);
                bytes += record->size > 0 ? record->size : 0;
            }
        }
    }
    const int n = static_cast<int>(taken.size());

    const int shift = ProgressShift(bytes);
    m_wndProgress->setRange(0, static_cast<int>(bytes >> shift));
    m_wndProgress->setValue(0);
    m_wndProgress->show();
    kestrum::RunTotals totals;
    int row = 0; // rows written, and the index of the next

    if (m_nLanguage == kestrum::LangModeByExtension) {
        LoadLanguageTables();
    }
    kestrum::LanguageTables tables;
    for (int code = 0; code < kestrum::kLanguageCount; ++code) {
        if (m_pLangExts[code] != nullptr) {
            tables.exts[code].assign(m_pLangExts[code], m_pLangExts[code] + m_nLangExtCount[code]);
        }
    }
    tables.defaultLanguage = m_nDefaultLanguage;

    // With a second core, a thread beside the run analyses the files it
    // takes from the end of the list, with their function lists, and the run
    // writes their rows from its counts; with one core, the run analyses
    // every file itself. Each file's language is chosen once, for the run
    // and the thread alike.
    std::vector<int> languages;
    languages.reserve(taken.size());
    for (const FileRecord* f : taken) {
        languages.push_back(kestrum::chooseLanguage(m_nLanguage, tables, f->path));
    }
    std::optional<kestrum::FunctionTableWorker> functionWorker;
    if (m_bTableBesideRun) {
        std::vector<kestrum::FunctionTableWorker::File> files;
        files.reserve(taken.size());
        for (std::size_t i = 0; i < taken.size(); ++i) {
            files.push_back({taken[i]->path, languages[i]});
        }
        functionWorker.emplace(std::move(files));
    }
    // The table of the files the run measured, with those the thread made.
    const auto takeFunctionTable = [&](int measured) {
        if (functionWorker) {
            m_functionTable = functionWorker->finish(static_cast<std::size_t>(measured),
                                                     std::move(m_functionTable));
        }
    };

    // The columns cannot change during the run: the Columns command is disabled.
    const kestrum::ColumnOrder order = ListColumnOrder(*m_pListView);
    const bool fullPath = IsMenuItemChecked(ID_METRICS_FULL_PATH);
    long long done = 0;
    QElapsedTimer sincePump;
    sincePump.start();

    // Rows analysed since events were last let through; written in one go.
    std::vector<CListCtrl::Row> pending;
    for (FileRecord* f : taken) {
        const int language = languages[static_cast<std::size_t>(row)];
        // The function list feeds the Functions view and the chart; the
        // counts of the row are the same with or without it. The library
        // opens the file once and reads it only when it is a regular file: a
        // directory counts as a file that cannot be opened, and a FIFO or a
        // device is refused without waiting, as reading one could block the
        // window. A file that cannot be read (it changed, or memory ran out)
        // ends the run the same way.
        const bool listHere = !functionWorker || functionWorker->takeForRun(row);
        std::optional<kestrum::FileMetrics> measured;
        if (!listHere) {
            measured = functionWorker->measured(static_cast<std::size_t>(row));
        }
        if (!measured) {
            mtrc_lines* result = mtrc_code_Analyze(f->path, language, listHere ? 1 : 0, 0);
            if (result == nullptr) {
                list.AppendRows(std::move(pending));
                takeFunctionTable(row);
                AbortRun(FromBytes(kestrum::cantOpenFileText(f->path)));
                return;
            }
            measured = kestrum::metricsOf(*result);
            if (listHere) {
                m_functionTable.addFile(f->path, *result);
            }
            mtrc_code_Release(result);
        }
        const kestrum::FileMetrics& metrics = *measured;

        done += f->size > 0 ? f->size : 0;
        CListCtrl::Row& added = pending.emplace_back();
        added.data = f;
        added.cells.reserve(kestrum::shownColumnCount(order));
        kestrum::forEachRowCell(
            f->path, metrics, order, fullPath, [&added](int column, std::string_view text) {
                added.cells.push_back(
                    column == kestrum::ColFileName
                        ? FromNameBytes(text)
                        : QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
            });
        totals.addFile(metrics, order);
        ++row;

        // Rows, the pane text and the progress bar only show when events are
        // let through, so they are written then: writing them after every
        // file would cost more than the analysis of a small file.
        if (sincePump.elapsed() >= m_nPumpIntervalMs || row == n) {
            list.AppendRows(std::move(pending));
            m_pTotalsView->SetText(FromBytes(kestrum::progressText(row, n, f->path)));
            m_wndProgress->setValue(static_cast<int>(done >> shift));
            QCoreApplication::processEvents();
            sincePump.restart();
        }
        if (m_bStopRequest) {
            list.AppendRows(std::move(pending));
            takeFunctionTable(row);
            StopRun();
            return;
        }
    }

    takeFunctionTable(n);
    m_pTreeView->setEnabled(true);
    WriteFileMetricsReport(n, totals);
    SetMessageText(kReadyStatus);
    LeaveRun();
}

void CMainFrame::LoadLanguageTables() {
    CProfileSection profile(kSettingsSection);
    QString cExts;
    QString cppExts;
    QString vbExts;
    profile.GetString(Setting::CExts, cExts);
    profile.GetString(Setting::CppExts, cppExts);
    profile.GetString(Setting::VbExts, vbExts);
    if (kestrum::needsFirstUseExts(cExts.toStdString(), cppExts.toStdString(),
                                   vbExts.toStdString())) {
        profile.WriteString(Setting::CExts, QString::fromLatin1(kestrum::kFirstUseCExts));
        profile.WriteString(Setting::CppExts, QString::fromLatin1(kestrum::kFirstUseCppExts));
        profile.WriteString(Setting::VbExts, QString::fromLatin1(kestrum::kFirstUseVbExts));
    }
    // By language code: C++, C, Visual Basic.
    static constexpr Setting kLists[kestrum::kLanguageCount] = {Setting::CppExts, Setting::CExts,
                                                                Setting::VbExts};
    for (int code = 0; code < kestrum::kLanguageCount; ++code) {
        QString text;
        profile.GetString(kLists[code], text);
        // The splitter upper-cases its text in place, so it gets a copy.
        std::string buffer = QFile::encodeName(text).toStdString();
        int count = 0;
        std::string* exts = mtrc_file_ExtractExts(buffer.data(), count);
        mtrc_file_ReleaseExts(m_pLangExts[code]);
        m_pLangExts[code] = exts;
        m_nLangExtCount[code] = exts != nullptr && count > 0 ? count : 0;
    }
    profile.GetInt(Setting::DefaultLanguage, m_nDefaultLanguage);
}

void CMainFrame::WriteFileMetricsReport(int fileCount, const kestrum::RunTotals& totals) {
    const kestrum::ColumnOrder order = ListColumnOrder(*m_pListView);
    m_pTotalsView->SetListLayout(LayoutTotals);
    CListViewEx* pane = m_pTotalsView->GetList();
    if (pane != nullptr) {
        pane->GetListCtrl().DeleteAllItems();
    }
    const kestrum::Report report = kestrum::fileMetricsReport(totals, order, fileCount);
    if (pane != nullptr) {
        for (const std::vector<std::string>& cells : report.rows) {
            std::vector<QString> texts;
            for (const std::string& cell : cells) {
                texts.push_back(QString::fromLatin1(cell));
            }
            pane->GetListCtrl().InsertRow(pane->GetListCtrl().GetItemCount(), std::move(texts),
                                          nullptr);
        }
    }
    m_pTotalsView->SetText(QString::fromLatin1(report.text));
}

void CMainFrame::StopRun() {
    SetMessageText(kUserCancelStatus);
    m_pTotalsView->Clear();
    m_pTotalsView->SetText(QString::fromLatin1(kestrum::kUserCancel));
    m_pTreeView->setEnabled(true);
    LeaveRun();
}

void CMainFrame::AbortRun(const QString& text) {
    m_platform.MessageBox(this, text, MessageIcon::Exclamation);
    m_pTotalsView->SetText(text);
    m_pTreeView->setEnabled(true);
    SetMessageText(kReadyStatus);
    LeaveRun();
}

void CMainFrame::LeaveRun() {
    // The views show the functions of the files analysed, as the list shows
    // their rows, also after a stop or an abort.
    RefreshRunViews();
    m_bAnalyzing = false;
    m_wndProgress->hide();
    if (m_bResultsAsList) {
        m_pTotalsView->SetAsList(true);
    }
    m_bRunning = false;
    // A request that came too late to stop anything must not stop the next run.
    m_bStopRequest = false;
    EnableCommandsForRun(false);
    if (m_bCloseAfterRun) {
        m_bCloseAfterRun = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}
