// Shared by the tests of the report and output commands: a main window on
// the scripted platform with empty settings, a temporary folder for source
// files, and metrics list rows filled by hand with records that point at
// those files, as the file metrics run would fill them.
#pragma once

#include "ListViewEx.h"
#include "MainFrm.h"
#include "ScriptedPlatform.h"
#include "SettingsFixture.h"
#include "TotalsView.h"
#include "TreeViewEx.h"
#include "tarnel.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class MetricsFixture : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_frame = std::make_unique<CMainFrame>(m_platform);
        m_frame->Create(QString());
        m_frame->TotalsPane()->OnInitialUpdate();
        // The columns a shown list gets at its first paint.
        m_frame->MetricsList()->RebuildColumns();
    }

    void TearDown() override {
        m_frame.reset();
        // The temporary folder cannot remove names that are not UTF-8 itself.
        for (const std::string& path : m_namedFiles)
            ::unlink(path.c_str());
        for (FileRecord* record : m_records)
            mtrc_file_ReleaseRecord(record);
        m_records.clear();
    }

    // Writes `bytes` to `name` in the temporary folder; returns its full path.
    QString WriteSource(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A record as the searches make it (released at the end of the test).
    FileRecord* NewRecord(const QString& path) {
        const QByteArray bytes = QFile::encodeName(path);
        auto* record = new FileRecord{new char[bytes.size() + 1], 0, nullptr};
        std::memcpy(record->path, bytes.constData(), bytes.size() + 1);
        m_records.push_back(record);
        return record;
    }

    // Writes `bytes` to the file whose name is the bytes `name` (which need not
    // be UTF-8) in the temporary folder; returns its full path as bytes.
    std::string WriteNamedSource(const std::string& name, const QByteArray& bytes) {
        const std::string path = QFile::encodeName(m_dir.path()).toStdString() + '/' + name;
        std::ofstream(path, std::ios::binary) << bytes.toStdString();
        m_namedFiles.push_back(path);
        return path;
    }

    // A ticked source of the project tree with one ticked file per path (bytes),
    // in the order given, as Add files makes them. The tree owns the records.
    void AddSource(const std::vector<std::string>& paths) {
        CTreeViewEx& tree = *m_frame->ProjectTree();
        QTreeWidgetItem* source = tree.InsertSource(m_dir.path() + QLatin1Char('/'), nullptr);
        for (const std::string& path : paths) {
            auto* record = new FileRecord{new char[path.size() + 1], 0, nullptr};
            std::memcpy(record->path, path.c_str(), path.size() + 1);
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0)
                record->size = static_cast<int>(info.st_size);
            tree.InsertFile(source, kestrum::FileRecordHandle(record),
                            QFile::decodeName(path.c_str()), true, false);
        }
    }

    // Appends a metrics list row: `cells` by display position, the record of
    // `path` (none when empty) as its data. Returns the row.
    int AddRow(const QStringList& cells, const QString& path = QString()) {
        CListCtrl& rows = List().GetListCtrl();
        void* data = path.isEmpty() ? nullptr : NewRecord(path);
        const int row = rows.InsertItem(rows.GetItemCount(), cells.value(0), data);
        for (int k = 1; k < cells.size(); ++k)
            rows.SetItemText(row, k, cells[k]);
        return row;
    }

    CListViewEx& List() { return *m_frame->MetricsList(); }
    CTotalsView& Pane() { return *m_frame->TotalsPane(); }
    CListCtrl& PaneRows() { return Pane().GetList()->GetListCtrl(); }

    // The rows of a list as "cell|cell|..." lines.
    static QStringList RowTexts(const CListCtrl& rows, int columns) {
        QStringList out;
        for (int r = 0; r < rows.GetItemCount(); ++r) {
            QStringList cells;
            for (int k = 0; k < columns; ++k)
                cells << rows.GetItemText(r, k);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    CScriptedPlatform m_platform;
    QTemporaryDir m_dir;
    std::unique_ptr<CMainFrame> m_frame;
    std::vector<FileRecord*> m_records;
    std::vector<std::string> m_namedFiles; // written by WriteNamedSource
};
