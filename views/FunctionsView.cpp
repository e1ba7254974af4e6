/*
 * Shows the functions of a kestrum::FunctionTable whose complexity is at least a chosen minimum.
 * CFunctionsModel holds the table pointer and m_rows, the indexes of the entries that pass the
 * filter in the current sort order; each view row reaches its entry through m_rows. Changing the
 * table or the minimum rebuilds m_rows under a model reset; changing the limit only repaints
 * colours and icons. CFunctionsView puts a minimum spin box and a count label above a
 * CFunctionsTable, refreshes the count after every change and turns a double click into
 * openFileRequested with the row's file path.
 */
#include "FunctionsView.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ItemHints.h"

namespace {

// Initial column widths: file, line, function, lines, effective, comment,
// blank, complexity.
constexpr int kColumnWidths[kestrum::kFunctionViewColumnCount] = {260, 50, 200, 50, 65, 70, 55, 85};

// The largest minimum complexity the filter offers.
constexpr int kMaximumFilter = 100000;

} // namespace

// ---- CFunctionsModel --------------------------------------------------------

CFunctionsModel::CFunctionsModel(QObject* parent) : QAbstractTableModel(parent) {}

void CFunctionsModel::SetTable(const kestrum::FunctionTable* table) {
    // The pointer change and the rebuild sit inside one reset, so views never see m_rows from the
    // old table; a null table gives an empty model.
    beginResetModel();
    m_table = table;
    Rebuild();
    endResetModel();
}

void CFunctionsModel::SetMinimumComplexity(int minimum) {
    // An unchanged minimum returns early and skips the reset, which would drop the selection.
    if (minimum == m_nMinimum)
        return;
    beginResetModel();
    m_nMinimum = minimum;
    Rebuild();
    endResetModel();
}

void CFunctionsModel::SetComplexityLimit(int limit) {
    if (limit == m_nLimit)
        return;
    m_nLimit = limit;
    // The rows stay the same, so only the three limit-dependent roles of all cells are refreshed,
    // with no reset, and the selection is kept.
    if (!m_rows.empty()) {
        Q_EMIT dataChanged(index(0, 0),
                           index(rowCount() - 1, kestrum::kFunctionViewColumnCount - 1),
                           {Qt::BackgroundRole, Qt::DecorationRole, Qt::AccessibleDescriptionRole});
    }
}

void CFunctionsModel::Rebuild() {
    m_rows.clear();
    if (m_table == nullptr)
        return;
    m_rows = kestrum::functionsAtLeast(*m_table, m_nMinimum);
    // The current sort is kept; a negative sort column leaves rows in the order functionsAtLeast
    // returns them.
    if (m_nSortColumn >= 0)
        kestrum::sortFunctionRows(*m_table, m_rows, m_nSortColumn, m_bDescending);
}

void CFunctionsModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kestrum::kFunctionViewColumnCount)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index (e.g. the selection) is noted by the entry it shows, since its row
    // changes. The inverse map then sends each entry to its new row, same column. Example: m_rows
    // {7, 3, 9} with row 1 (entry 3) selected, sorted to {9, 7, 3}, gives rowOf[3] = 2, so the
    // selection moves to row 2.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> entryOf;
    entryOf.reserve(before.size());
    for (const QModelIndex& at : before)
        entryOf.push_back(m_rows[at.row()]);

    m_nSortColumn = column;
    m_bDescending = order == Qt::DescendingOrder;
    if (m_table != nullptr)
        kestrum::sortFunctionRows(*m_table, m_rows, m_nSortColumn, m_bDescending);

    // Keep the selection on its function.
    QModelIndexList after;
    after.reserve(before.size());
    if (!before.isEmpty()) {
        // Sized to the whole table with -1 for filtered-out entries; every noted entry came from
        // m_rows, so each is found.
        std::vector<int> rowOf(m_table != nullptr ? m_table->size() : 0, -1);
        for (std::size_t r = 0; r < m_rows.size(); ++r)
            rowOf[m_rows[r]] = static_cast<int>(r);
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(rowOf[entryOf[i]], before[i].column()));
    }
    // Persistent indexes change between layoutAboutToBeChanged and layoutChanged, as Qt's model
    // rules require.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const kestrum::FunctionEntry* CFunctionsModel::EntryAt(int row) const {
    // Out-of-range rows and a missing table give null, which FilePathAt and data both treat as
    // nothing to show.
    if (m_table == nullptr || row < 0 || row >= rowCount())
        return nullptr;
    return &(*m_table)[m_rows[row]];
}

QString CFunctionsModel::FilePathAt(int row) const {
    const kestrum::FunctionEntry* e = EntryAt(row);
    // The stored path bytes are converted with the local file-name encoding.
    return e != nullptr ? QFile::decodeName(QByteArray::fromStdString(m_table->filePath(e->file)))
                        : QString();
}

int CFunctionsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CFunctionsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kestrum::kFunctionViewColumnCount;
}

QVariant CFunctionsModel::data(const QModelIndex& index, int role) const {
    const kestrum::FunctionEntry* e = index.isValid() ? EntryAt(index.row()) : nullptr;
    if (e == nullptr || index.column() >= kestrum::kFunctionViewColumnCount)
        return {};
    const int column = index.column();
    // Computed once per call and used by the background, icon and description roles.
    const bool over = IsOverComplexityLimit(e->cc, m_nLimit);
    switch (role) {
    case Qt::DisplayRole:
        if (column == kestrum::FnFile)
            return FilePathAt(index.row());
        if (column == kestrum::FnName) {
            const std::string_view name = m_table->name(*e);
            // The length is passed because a string_view need not end in a null byte.
            return QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
        }
        // The other columns return numbers, which the alignment role below puts on the right.
        return kestrum::FunctionTable::numericValue(*e, column);
    case Qt::TextAlignmentRole:
        if (column == kestrum::FnFile || column == kestrum::FnName)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // The whole row gets the background; the icon appears only in the complexity column.
    case Qt::BackgroundRole: return over ? QVariant(OverLimitBackground()) : QVariant();
    case Qt::DecorationRole:
        return over && column == kestrum::FnComplexity ? QVariant(OverLimitIcon()) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return over ? QVariant(OverLimitDescription(m_nLimit)) : QVariant();
    default: return {};
    }
}

QVariant CFunctionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return QString::fromLatin1(kestrum::functionColumnTitle(section));
}

// ---- CFunctionsTable --------------------------------------------------------

bool CFunctionsTable::viewportEvent(QEvent* event) {
    // When HandleCutTextTip reports the event handled, the table's own handling is skipped.
    return HandleCutTextTip(this, event) || QTableView::viewportEvent(event);
}

// ---- CFunctionsView ---------------------------------------------------------

CFunctionsView::CFunctionsView(QWidget* parent)
    : QWidget(parent), m_model(new CFunctionsModel(this)), m_table(new CFunctionsTable(this)),
      m_minimum(new QSpinBox(this)), m_count(new QLabel(this)) {
    setObjectName(QStringLiteral("functionsView"));

    auto* filter = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Minimum complexity:"), this);
    label->setBuddy(m_minimum);
    m_minimum->setObjectName(QStringLiteral("minimumComplexity"));
    // The filter's lowest value is 1, and it starts there.
    m_minimum->setRange(1, kMaximumFilter);
    // Set before the valueChanged connection exists, so this value is not sent to the model.
    m_minimum->setValue(1);
    m_minimum->setAccelerated(true);
    m_count->setObjectName(QStringLiteral("functionCount"));
    filter->addWidget(label);
    filter->addWidget(m_minimum);
    filter->addSpacing(12);
    filter->addWidget(m_count, 1);

    m_table->setObjectName(QStringLiteral("functionsTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle); // a cut path keeps its file name
    m_table->verticalHeader()->setVisible(false);
    // Fixed row heights keep a table of hundreds of thousands of rows quick.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's height plus 6 pixels.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setSectionsMovable(false);
    m_table->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < kestrum::kFunctionViewColumnCount; ++c)
        m_table->setColumnWidth(c, kColumnWidths[c]);
    // The worst functions first.
    m_table->horizontalHeader()->setSortIndicator(kestrum::FnComplexity, Qt::DescendingOrder);
    m_table->setSortingEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(filter);
    layout->addWidget(m_table, 1);

    // Each filter change rebuilds the rows first, so the count then shows the new number.
    connect(m_minimum, &QSpinBox::valueChanged, this, [this](int value) {
        m_model->SetMinimumComplexity(value);
        UpdateCount();
    });
    // A double click on any cell of a row opens that row's file.
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { ActivateRow(index.row()); });
    UpdateCount();
}

void CFunctionsView::SetTable(const kestrum::FunctionTable* table) {
    m_model->SetTable(table);
    UpdateCount();
}

void CFunctionsView::SetMinimumComplexity(int minimum) {
    // Going through the spin box lets its valueChanged handler update the model and the count; an
    // unchanged value triggers nothing.
    m_minimum->setValue(minimum);
}

void CFunctionsView::ActivateRow(int row) {
    const QString path = m_model->FilePathAt(row);
    // An empty path, e.g. for a row out of range, sends no request.
    if (!path.isEmpty())
        Q_EMIT openFileRequested(path);
}

void CFunctionsView::UpdateCount() {
    // The count is of filtered rows, not of the whole table.
    m_count->setText(QStringLiteral("%1 function(s)").arg(m_model->rowCount()));
}
