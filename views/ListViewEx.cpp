/*
 * Implements the list model CListCtrl and its view CListViewEx. The view keeps the column layout:
 * the column table, the count and m_pOrder, which names the column shown at each display position.
 * It passes titles to the model in RebuildColumns, first at the next paint. A sort builds a
 * permutation of row indices, which the model applies with Permute so that persistent indexes
 * follow their rows. The model keeps text cells per display position and an unowned data value per
 * row, and asks the view for alignment and for the over-limit mark. The file metrics layout reads
 * its column order from the settings at setup and writes it back when the view is destroyed.
 */
#include "ListViewEx.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>

#include <algorithm>
#include <numeric>
#include <optional>

#include "ItemHints.h"
#include "ProfileSection.h"
#include "tarnel.h"

namespace {

QString readVisibleColumns() {
    QString value;
    CProfileSection(kSettingsSection).GetString(Setting::VisibleColumns, value);
    return value;
}

void writeVisibleColumns(const QString& value) {
    CProfileSection(kSettingsSection).WriteString(Setting::VisibleColumns, value);
}

} // namespace

// ---- CListCtrl --------------------------------------------------------------

CListCtrl::CListCtrl(CListViewEx* view) : QAbstractTableModel(view), m_view(view) {}

// Returning early on an empty list avoids a model reset, which would drop persistent indexes for
// nothing.
void CListCtrl::DeleteAllItems() {
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// A null data value never matches, even when the set holds nullptr.
int CListCtrl::DeleteItemsWithData(const std::unordered_set<const void*>& data) {
    const auto goes = [&data](const Row& row) {
        return row.data != nullptr && data.count(row.data) != 0;
    };
    // Counting first means nothing is reset when no row matches, and the count is the return
    // value.
    const int deleted = static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), goes));
    if (deleted == 0)
        return 0;
    // One pass over the rows, however many go.
    beginResetModel();
    std::erase_if(m_rows, goes);
    endResetModel();
    return deleted;
}

int CListCtrl::InsertItem(int index, const QString& text, void* data) {
    const int count = GetItemCount();
    // Any index out of range, such as -1 or one past the end, appends. With 5 rows, index 9
    // becomes 5.
    if (index < 0 || index > count)
        index = count;
    beginInsertRows(QModelIndex(), index, index);
    Row row;
    // There is at least one cell so that cells[0] exists even before any columns are set.
    row.cells.resize(std::max<std::size_t>(m_titles.size(), 1));
    row.cells[0] = text;
    row.data = data;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    endInsertRows();
    return index;
}

int CListCtrl::InsertRow(int index, std::vector<QString> cells, void* data) {
    const int count = GetItemCount();
    if (index < 0 || index > count)
        index = count;
    // Short rows are padded to the column count (at least one). Longer vectors are kept whole.
    if (cells.size() < std::max<std::size_t>(m_titles.size(), 1))
        cells.resize(std::max<std::size_t>(m_titles.size(), 1));
    beginInsertRows(QModelIndex(), index, index);
    m_rows.insert(m_rows.begin() + index, Row{std::move(cells), data, {}});
    endInsertRows();
    return index;
}

void CListCtrl::AppendRows(std::vector<Row>&& rows) {
    if (rows.empty())
        return;
    const int first = GetItemCount();
    const std::size_t width = std::max<std::size_t>(m_titles.size(), 1);
    // One insertion covers every new row. With 10 rows present and 3 appended, rows 10 to 12 are
    // announced.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (Row& row : rows) {
        if (row.cells.size() < width)
            row.cells.resize(width);
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
    // The caller's vector is left empty, since its rows have been moved out.
    rows.clear();
}

bool CListCtrl::SetItemText(int row, int subItem, const QString& text) {
    if (row < 0 || row >= GetItemCount() || subItem < 0)
        return false;
    auto& cells = m_rows[row].cells;
    // The cells grow to reach subItem, so a sub-item past the column count is stored even though
    // no column shows it.
    if (static_cast<std::size_t>(subItem) >= cells.size())
        cells.resize(subItem + 1);
    cells[subItem] = text;
    const QModelIndex at = index(row, subItem);
    // index() is invalid for a column at or past columnCount, so no change is signalled for a text
    // no column shows.
    if (at.isValid())
        Q_EMIT dataChanged(at, at, {Qt::DisplayRole});
    return true;
}

QString CListCtrl::GetItemText(int row, int subItem) const {
    if (row < 0 || row >= GetItemCount() || subItem < 0)
        return {};
    const auto& cells = m_rows[row].cells;
    // A row shorter than subItem reads as an empty string.
    return static_cast<std::size_t>(subItem) < cells.size() ? cells[subItem] : QString();
}

bool CListCtrl::SetItemData(int row, void* data) {
    if (row < 0 || row >= GetItemCount())
        return false;
    m_rows[row].data = data;
    return true;
}

void* CListCtrl::GetItemData(int row) const {
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return m_rows[row].data;
}

// Returns the lowest selected row index, whatever the order of the selection.
int CListCtrl::GetFirstSelectedItem() const {
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& at : rows) {
        if (first < 0 || at.row() < first)
            first = at.row();
    }
    return first;
}

void CListCtrl::SelectItem(int row) {
    // A row out of range clears the selection instead of leaving the old one.
    if (row < 0 || row >= GetItemCount()) {
        m_view->clearSelection();
        return;
    }
    m_view->selectRow(row);
}

void CListCtrl::SetGridLines(bool on) {
    m_view->setShowGrid(on);
}

bool CListCtrl::HasGridLines() const {
    return m_view->showGrid();
}

int CListCtrl::rowCount(const QModelIndex& parent) const {
    // The model is a flat table: any valid parent has no rows and no columns.
    return parent.isValid() ? 0 : GetItemCount();
}

int CListCtrl::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

QVariant CListCtrl::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= GetItemCount())
        return {};
    if (role == Qt::DisplayRole)
        return GetItemText(index.row(), index.column());
    if (role == Qt::BackgroundRole || role == Qt::DecorationRole ||
        role == Qt::AccessibleDescriptionRole) {
        // The mark of a file whose most complex function is above the limit:
        // the row's colour, and a sign before the name that reads without it.
        if (!m_view->IsRowOverLimit(index.row()))
            return {};
        if (role == Qt::BackgroundRole)
            return OverLimitBackground();
        // Only column 0 carries the icon. The other cells of the row get the colour alone.
        if (role == Qt::DecorationRole)
            return index.column() == 0 ? QVariant(OverLimitIcon()) : QVariant();
        return OverLimitDescription(m_view->ComplexityLimit());
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant(m_view->CellAlignment(index.column()) | Qt::AlignVCenter);
    return {};
}

QVariant CListCtrl::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return HeaderTitle(section);
}

void CListCtrl::SetColumns(const std::vector<QString>& titles) {
    // A reset is used because the column count can change here.
    beginResetModel();
    m_titles = titles;
    endResetModel();
}

QString CListCtrl::HeaderTitle(int section) const {
    if (section < 0 || static_cast<std::size_t>(section) >= m_titles.size())
        return {};
    return m_titles[section];
}

void CListCtrl::SetHeaderTitle(int section, const QString& title) {
    if (section < 0 || static_cast<std::size_t>(section) >= m_titles.size())
        return;
    m_titles[section] = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
}

// Precondition: order holds each current row index exactly once. newPlace is its inverse. For
// order {2,0,1}, newPlace is {1,2,0}, so old row 0 moves to row 1.
void CListCtrl::Permute(const std::vector<int>& order) {
    // This is announced before any row moves, so that views record persistent indexes against the
    // old positions.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPlace(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        newPlace[order[i]] = static_cast<int>(i);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int from : order)
        sorted.push_back(std::move(m_rows[from]));
    m_rows = std::move(sorted);
    // Keep the selection and any other persistent index on its row.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& at : before)
        after.append(index(newPlace[at.row()], at.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Each row's texts are first gathered by column id, from the shown cells through `before` and from
// the hidden pairs. Then they are placed by `after`, and whatever is left over becomes the new
// hidden list. Example: before {0,1,2} and after {0,2,-1} turn cells {a.c,12,3} into {a.c,3}, with
// (1,"12") hidden. Going back to {0,1,2} restores 12.
void CListCtrl::Relay(const std::vector<signed char>& before,
                      const std::vector<signed char>& after) {
    // An empty list has nothing to move, so the model is left as it is.
    if (m_rows.empty())
        return;
    std::vector<std::vector<QString>> cells(m_rows.size());
    std::vector<std::vector<std::pair<int, QString>>> hidden(m_rows.size());
    bool complete = true;
    // The loop stops at the first row that lacks a column `after` shows.
    for (std::size_t r = 0; r < m_rows.size() && complete; ++r) {
        Row& row = m_rows[r];
        // The row's texts by column: the shown ones, then those kept aside.
        std::vector<std::optional<QString>> byColumn(std::max(before.size(), after.size()));
        for (std::size_t k = 0; k < before.size() && k < row.cells.size(); ++k) {
            if (before[k] >= 0 && static_cast<std::size_t>(before[k]) < byColumn.size())
                byColumn[before[k]] = row.cells[k];
        }
        for (const auto& [column, text] : row.hidden) {
            if (column >= 0 && static_cast<std::size_t>(column) < byColumn.size())
                byColumn[column] = text;
        }
        // New cells are sized to the larger of the title count and the new order.
        cells[r].resize(std::max<std::size_t>(m_titles.size(), after.size()));
        for (std::size_t k = 0; k < after.size(); ++k) {
            if (after[k] < 0)
                continue;
            std::optional<QString>& text = byColumn[after[k]];
            // A column shown now that this row never held a text for, for example one never
            // filled, means the whole list will be dropped.
            if (!text) {
                complete = false;
                break;
            }
            cells[r][k] = std::move(*text);
            // The text is cleared so that it does not also end up in the hidden list.
            text.reset();
        }
        for (std::size_t c = 0; c < byColumn.size(); ++c) {
            if (byColumn[c])
                hidden[r].emplace_back(static_cast<int>(c), std::move(*byColumn[c]));
        }
    }
    // The rows are changed only after every row has been checked, so a failure never leaves
    // half-moved rows. One reset serves both outcomes.
    beginResetModel();
    if (complete) {
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            m_rows[r].cells = std::move(cells[r]);
            m_rows[r].hidden = std::move(hidden[r]);
        }
    } else {
        m_rows.clear();
    }
    endResetModel();
}

// ---- CListViewEx ------------------------------------------------------------

CListViewEx::CListViewEx(ListLayout layout, QWidget* parent)
    : QTableView(parent), m_list(new CListCtrl(this)) {
    m_nLayout = layout;
    setObjectName(layout == LayoutFileMetrics ? "metricsList" : "totalsList");
    setModel(m_list);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    verticalHeader()->setVisible(false);
    // Fixed row heights keep insertion and scrolling cheap with 100,000 rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The fixed row height is the font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CListViewEx::OnHeaderClicked);
    // Only the column table and order are set here. m_bRebuildColumns starts at 1, so the columns
    // are built at the first paint.
    SetupColumns(layout);
}

CListViewEx::~CListViewEx() {
    // Only the file metrics layout saves its order, and only at destruction.
    if (m_nLayout == LayoutFileMetrics)
        writeVisibleColumns(OrderString());
}

// The file metrics layout takes its order from the setting. The others show every column in table
// order. For example, a five-column table gets {0,1,2,3,4}.
void CListViewEx::SetupColumns(ListLayout layout) {
    if (layout == LayoutFileMetrics) {
        m_pColumns = kestrum::kFileColumns.data();
        m_nColumns = kestrum::kFileColumnCount;
        const kestrum::ColumnOrder order =
            kestrum::columnOrderFromSetting(readVisibleColumns().toStdString());
        m_pOrder.assign(order.begin(), order.end());
        return;
    }
    if (layout == LayoutFunctionMetrics) {
        m_pColumns = kestrum::kFunctionColumns.data();
        m_nColumns = kestrum::kFunctionColumnCount;
    } else {
        m_pColumns = kestrum::kTotalsColumns.data();
        m_nColumns = kestrum::kTotalsColumnCount;
    }
    m_pOrder.resize(m_nColumns);
    std::iota(m_pOrder.begin(), m_pOrder.end(), 0);
}

void CListViewEx::RebuildColumns() {
    m_list->SetGridLines(m_bGridLinesWanted);
    std::vector<QString> titles(m_nColumns);
    for (int i = 0; i < m_nColumns; ++i) {
        // Positions holding -1 keep an empty title, and their column is hidden below.
        if (m_pOrder[i] >= 0)
            titles[i] = QString::fromUtf8(m_pColumns[m_pOrder[i]].title);
    }
    m_list->SetColumns(titles);
    for (int i = 0; i < m_nColumns; ++i) {
        const bool shown = m_pOrder[i] >= 0;
        setColumnHidden(i, !shown);
        if (shown) {
            // The widths were chosen for a small dialog font; never clip the title.
            const int titleWidth =
                horizontalHeader()->fontMetrics().horizontalAdvance(titles[i] + u'+') + 16;
            setColumnWidth(i, std::max(m_pColumns[m_pOrder[i]].width, titleWidth));
        }
    }
    // Titles come fresh from the column table, so any sort mark is gone after a rebuild.
    m_bRebuildColumns = 0;
}

void CListViewEx::SetColumnOrder(const signed char* order) {
    const std::vector<signed char> before = m_pOrder;
    // Exactly m_nColumns entries are read from order. The titles are not touched here;
    // RebuildColumns does that.
    std::copy(order, order + m_nColumns, m_pOrder.begin());
    if (m_pOrder != before)
        m_list->Relay(before, m_pOrder);
}

Qt::Alignment CListViewEx::CellAlignment(int position) const {
    if (position < 0 || position >= m_nColumns || m_pOrder[position] < 0)
        return Qt::AlignLeft;
    return m_pColumns[m_pOrder[position]].align == kestrum::Align::Right ? Qt::AlignRight
                                                                         : Qt::AlignLeft;
}

QString CListViewEx::OrderString() const {
    kestrum::ColumnOrder order;
    // Entries past m_nColumns stay -1, which means hidden in the setting string.
    order.fill(-1);
    std::copy_n(m_pOrder.begin(), std::min<int>(m_nColumns, order.size()), order.begin());
    return QString::fromStdString(kestrum::columnOrderSetting(order));
}

// Examples: "  -42abc" gives -42, while "abc", "" and "-" give 0. Once the value reaches 2^60,
// further digits are read past but not added.
long long CListViewEx::LeadingInteger(const QString& text) {
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        if (value < (1LL << 60))
            value = value * 10 + (text[i].unicode() - '0');
        ++i;
    }
    return negative ? -value : value;
}

int CListViewEx::CompareRows(const QString& key1, const QString& key2, int flags) {
    // The result is -1, 0 or 1, times the sign. Numerically "10 KB" against "9" gives 1. As text,
    // "b" against "A" compares "b" with "a" and gives 1, or -1 when descending.
    const int sign = (flags & CompareDescending) ? -1 : 1;
    if (flags & CompareNumeric) {
        const long long a = LeadingInteger(key1);
        const long long b = LeadingInteger(key2);
        return (a < b ? -1 : (a > b ? 1 : 0)) * sign;
    }
    const int c = QString::compare(key1.toLower(), key2.toLower(), Qt::CaseSensitive);
    return (c < 0 ? -1 : (c > 0 ? 1 : 0)) * sign;
}

void CListViewEx::SortByPosition(int p) {
    const int count = m_list->GetItemCount();
    // With an empty list or a position out of range, nothing happens, not even a change of
    // direction.
    if (count == 0 || p < 0 || p >= m_nColumns)
        return;
    // Position 0 sorts as text, and every other position by leading integer.
    int flags = p == 0 ? CompareText : CompareNumeric;
    // Clicking the sorted position again flips the direction. A new position keeps the current
    // direction.
    if (p == m_nSortColumn)
        m_bDescending = !m_bDescending;
    if (m_bDescending)
        flags |= CompareDescending;
    m_nSortColumn = p;

    // Each row's key is computed once: its lower-case text or its leading integer.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    const int sign = m_bDescending ? -1 : 1;
    if (flags & CompareNumeric) {
        std::vector<long long> keys(count);
        for (int r = 0; r < count; ++r)
            keys[r] = LeadingInteger(m_list->GetItemText(r, p));
        // The stable sort keeps rows with equal keys in their previous order. Ascending keys
        // {5,12,5} give order {0,2,1}.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return sign > 0 ? keys[a] < keys[b] : keys[a] > keys[b];
        });
    } else {
        std::vector<QString> keys(count);
        for (int r = 0; r < count; ++r)
            keys[r] = m_list->GetItemText(r, p).toLower();
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = QString::compare(keys[a], keys[b], Qt::CaseSensitive);
            return sign > 0 ? c < 0 : c > 0;
        });
    }
    // Permute keeps the selection on the row it was on.
    m_list->Permute(order);

    // Mark the sorted column with "+" (ascending) or "-" (descending).
    for (int i = 0; i < m_nColumns; ++i) {
        // Titles are capped at 49 characters. Any old mark is removed before the new one is added,
        // so there is at most one mark per title.
        QString title = m_list->HeaderTitle(i).left(49);
        if (title.endsWith('-') || title.endsWith('+'))
            title.chop(1);
        if (i == p)
            title += m_bDescending ? '-' : '+';
        m_list->SetHeaderTitle(i, title);
    }
}

void CListViewEx::OnHeaderClicked(int section) {
    // Only the left button sorts.
    if (QApplication::mouseButtons() & Qt::RightButton)
        return;
    SortByPosition(section);
}

void CListViewEx::SetComplexityLimit(int limit) {
    // An unchanged limit causes no repaint.
    if (limit == m_nComplexityLimit)
        return;
    m_nComplexityLimit = limit;
    if (m_list->GetItemCount() > 0) {
        // Only the mark roles are signalled for every cell, so the view repaints the marks without
        // rereading any text.
        Q_EMIT m_list->dataChanged(
            m_list->index(0, 0),
            m_list->index(m_list->GetItemCount() - 1, std::max(m_list->columnCount() - 1, 0)),
            {Qt::BackgroundRole, Qt::DecorationRole, Qt::AccessibleDescriptionRole});
    }
}

bool CListViewEx::IsRowOverLimit(int row) const {
    // Only the file metrics layout has marks, and a limit of 0 or below turns them off.
    if (m_nComplexityLimit <= 0 || m_nLayout != LayoutFileMetrics)
        return false;
    // The search starts at position 1, so a "max CC" column shown at position 0 is never checked.
    // A hidden column or an empty cell gives false.
    for (int k = 1; k < m_nColumns; ++k) {
        if (m_pOrder[k] == kestrum::ColMaxCc) {
            const QString text = m_list->GetItemText(row, k);
            return !text.isEmpty() && IsOverComplexityLimit(static_cast<int>(LeadingInteger(text)),
                                                            m_nComplexityLimit);
        }
    }
    return false;
}

bool CListViewEx::viewportEvent(QEvent* event) {
    // When HandleCutTextTip reports the event handled, QTableView never sees it.
    return HandleCutTextTip(this, event) || QTableView::viewportEvent(event);
}

void CListViewEx::paintEvent(QPaintEvent* event) {
    // Building the columns waits until the paint, so choices made after construction, such as grid
    // lines, apply to it.
    if (m_bRebuildColumns)
        RebuildColumns();
    QTableView::paintEvent(event);
}

void CListViewEx::mouseDoubleClickEvent(QMouseEvent* event) {
    // The selected row is used, not the row under the cursor, and its data value is taken to be a
    // FileRecord.
    const int row = m_list->GetFirstSelectedItem();
    if (row < 0)
        return;
    // Rows with no data value or no path emit nothing, and the base handler still runs.
    if (auto* record = static_cast<FileRecord*>(m_list->GetItemData(row)); record && record->path)
        Q_EMIT openFileRequested(QFile::decodeName(record->path));
    QTableView::mouseDoubleClickEvent(event);
}
