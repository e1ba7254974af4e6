// CFunctionsView: every function of the last file metrics run in one
// sortable table (file, header line, name, line counts, complexity), with a
// filter by a minimum complexity. Functions above the complexity limit are
// marked. A double-click asks for the function's file to be opened.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>

#include <vector>

#include "run/core/function_table.h"

class QLabel;
class QSpinBox;

// The rows of the view: indices into the run's function table, filtered and
// sorted here, so that neither costs a copy of the table.
class CFunctionsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CFunctionsModel(QObject* parent = nullptr);

    // Shows the functions of `table` (null: none), with the current filter
    // and sort. The table must outlive its use here or be replaced first.
    void SetTable(const kestrum::FunctionTable* table);
    // Only functions of at least this complexity are listed (1: all).
    void SetMinimumComplexity(int minimum);
    int MinimumComplexity() const { return m_nMinimum; }
    // Functions above the limit are marked; 0: no mark.
    void SetComplexityLimit(int limit);

    const kestrum::FunctionEntry* EntryAt(int row) const;
    QString FilePathAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // Filters the table anew and sorts by the last sort.
    void Rebuild();

    const kestrum::FunctionTable* m_table = nullptr;
    std::vector<int> m_rows; // the listed entries, in display order
    int m_nMinimum = 1;      // filter: least complexity listed
    int m_nLimit = 0;        // mark functions above it; 0: off
    int m_nSortColumn = -1;  // -1: table order
    bool m_bDescending = false;
};

// The table of the view; shows the whole text of a cut cell as its tool tip.
class CFunctionsTable : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    bool viewportEvent(QEvent* event) override;
};

class CFunctionsView : public QWidget {
    Q_OBJECT
public:
    explicit CFunctionsView(QWidget* parent = nullptr);

    void SetTable(const kestrum::FunctionTable* table);
    void SetComplexityLimit(int limit) { m_model->SetComplexityLimit(limit); }
    void SetMinimumComplexity(int minimum);

    CFunctionsModel* Model() const { return m_model; }
    CFunctionsTable* Table() const { return m_table; }
    QSpinBox* MinimumBox() const { return m_minimum; }

    // Does what a double-click on `row` does.
    void ActivateRow(int row);

Q_SIGNALS:
    // A function was double-clicked: open its file, and show the file's row
    // in the metrics list.
    void openFileRequested(const QString& path);

private:
    void UpdateCount();

    CFunctionsModel* m_model;
    CFunctionsTable* m_table;
    QSpinBox* m_minimum;
    QLabel* m_count;
};
