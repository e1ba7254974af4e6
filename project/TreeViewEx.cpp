/*
 * Builds and keeps the project tree's items: a top-level item per source and a child item per
 * file, each holding a raw record pointer under kRecordRole and its image index under kImageRole.
 * InsertSource and InsertFile take a record out of its owning handle and store the bare pointer.
 * ReleaseRecords, DeleteSource, DeleteAllItems and the destructor wrap each stored pointer in a
 * handle again so it is freed, so an item's records must be released before the item is deleted.
 * Whether an item is a source or a file is read only from whether it has a parent, and both the
 * typed getters and the release rely on that to cast the stored pointer. File texts come from the
 * record's path and the source's path through FileItemText, and RebuildItemTexts applies them
 * again when the display mode changes.
 */
#include "TreeViewEx.h"

#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>

#include "ItemHints.h"

#include "project/core/project_file.h"
#include "project/core/source_path.h"
#include "tarnel.h"

namespace {

// The core's separator as a QChar: FileItemText cuts paths at it, and SourceImage treats a path
// ending in it as a directory.
const QChar kSep = QLatin1Char(kestrum::kSeparator);

// The image files of the item images, in the order of ItemImage.
constexpr const char* kImageFiles[kImageCount] = {
    ":/icons/tree-folder.svg",   ":/icons/tree-documents.svg", ":/icons/tree-c.svg",
    ":/icons/tree-cpp.svg",      ":/icons/tree-h.svg",         ":/icons/tree-hpp.svg",
    ":/icons/tree-molecule.svg", ":/icons/tree-form.svg",      ":/icons/tree-page.svg",
};

} // namespace

CTreeViewEx::CTreeViewEx(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("projectTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    // Long paths widen the column and the pane scrolls sideways, instead of
    // cutting every path to the pane's width.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Icons are loaded once, here; SetImage and Image index this array directly, so an index must
    // lie from 0 to kImageCount - 1 and follow the order of kImageFiles.
    for (int i = 0; i < kImageCount; ++i)
        m_pImageList[i] = QIcon(QString::fromLatin1(kImageFiles[i]));
}

// The items hold only void pointers and would not free them, so the records are released here,
// before the base class deletes the items.
CTreeViewEx::~CTreeViewEx() {
    // Nothing else refers to the records once the window goes.
    for (int i = 0; i < topLevelItemCount(); ++i)
        ReleaseRecords(topLevelItem(i));
}

bool CTreeViewEx::IsChecked(const QTreeWidgetItem* item) {
    // An item without a check box reports unchecked even if a check state was set on it.
    if (item == nullptr || !(item->flags() & Qt::ItemIsUserCheckable))
        return false;
    return item->checkState(0) == Qt::Checked;
}

mtrc_search* CTreeViewEx::SearchOf(const QTreeWidgetItem* item) {
    // Only top-level items hold a search; a child gets null here even though its role holds a
    // FileRecord, so the pointer is never cast to the wrong type.
    if (item == nullptr || item->parent() != nullptr)
        return nullptr;
    return static_cast<mtrc_search*>(item->data(0, kRecordRole).value<void*>());
}

FileRecord* CTreeViewEx::FileRecordOf(const QTreeWidgetItem* item) {
    if (item == nullptr || item->parent() == nullptr)
        return nullptr;
    return static_cast<FileRecord*>(item->data(0, kRecordRole).value<void*>());
}

void CTreeViewEx::SetRecord(QTreeWidgetItem* item, void* record) {
    // Stores the bare pointer; the item never deletes it, so ownership is kept only by the Insert
    // and Release functions.
    item->setData(0, kRecordRole, QVariant::fromValue(record));
}

// Example for ShowPath with a directory source of 3 characters and a file path of 10: keep is 10 -
// 3 + 1 = 8, so the text starts at the source's ending separator; a file path shorter than the
// source gives an empty text.
QString CTreeViewEx::FileItemText(const QString& filePath, const QString& sourcePath, int mode) {
    switch (mode) {
    case ShowFileName: {
        const qsizetype sep = filePath.lastIndexOf(kSep);
        return sep < 0 ? filePath : filePath.mid(sep + 1);
    }
    case ShowPath:
        if (sourcePath.endsWith(kSep)) {
            // The last (length of F - length of S + 1) characters.
            const qsizetype keep = filePath.size() - sourcePath.size() + 1;
            return keep <= 0 ? QString() : filePath.right(keep);
        } else {
            // Cut at the project file's last separator, also for a file that
            // lies outside the project file's folder.
            const qsizetype sep = sourcePath.lastIndexOf(kSep);
            // mid(sep) keeps the separator itself, so this text also starts with a separator, as
            // in the directory case.
            return sep < 0 ? filePath : filePath.mid(sep);
        }
    // ShowFullPath and any unknown mode show the whole path.
    default: return filePath;
    }
}

int CTreeViewEx::SourceImage(const QString& sourcePath) {
    // A directory source is known only by its trailing separator, so a directory path without one
    // gets the project-file image.
    return sourcePath.endsWith(kSep) ? ImageDirectory : ImageProjectFile;
}

int CTreeViewEx::FileImage(const QString& text) {
    // By the name's ending, without regard to the letter case of A to Z.
    static const struct {
        const char* suffix;
        int image;
    } kImages[] = {{".cpp", ImageCpp}, {".hpp", ImageHpp}, {".bas", ImageBas},
                   {".frm", ImageFrm}, {".c", ImageC},     {".h", ImageH}};
    // The match runs on the UTF-8 bytes and folds only A to Z: "MAIN.CPP" gives ImageCpp,
    // "notes.txt" gives ImageOther.
    const QByteArray name = text.toUtf8();
    for (const auto& entry : kImages) {
        if (kestrum::endsWithIgnoringCase(std::string_view(name.constData(), name.size()),
                                          entry.suffix))
            return entry.image;
    }
    return ImageOther;
}

int CTreeViewEx::ImageOf(const QTreeWidgetItem* item) {
    const QVariant value = item->data(0, kImageRole);
    // -1 for an item that SetImage never touched.
    return value.isValid() ? value.toInt() : -1;
}

void CTreeViewEx::SetImage(QTreeWidgetItem* item, int index) const {
    item->setData(0, kImageRole, index);
    item->setIcon(0, m_pImageList[index]);
}

void CTreeViewEx::SetChecked(QTreeWidgetItem* item, bool checked) {
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

QTreeWidgetItem* CTreeViewEx::InsertSource(const QString& sourcePath,
                                           kestrum::SearchHandle search) {
    auto* item = new QTreeWidgetItem(QStringList(sourcePath));
    // A box that changes alone: checking a source leaves its files as they are.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    SetImage(item, SourceImage(sourcePath));
    SetChecked(item, true);
    // release() hands the search to the item; from then on only ReleaseRecords frees it.
    SetRecord(item, search.release());
    addTopLevelItem(item);
    return item;
}

QTreeWidgetItem* CTreeViewEx::InsertFile(QTreeWidgetItem* source, kestrum::FileRecordHandle record,
                                         const QString& text, bool checked, bool sorted) {
    auto* item = new QTreeWidgetItem(QStringList(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemNeverHasChildren);
    SetImage(item, FileImage(text));
    SetChecked(item, checked);
    SetRecord(item, record.release());
    // Without sorting the new item goes after all the existing children.
    int at = source->childCount();
    if (sorted) {
        // After the last child that does not sort after the new text.
        at = 0;
        // Equal texts sort before the new one: with children "a.c", "b.c" and a new "B.c", the
        // loop passes both, so equal names keep the order they were inserted in.
        while (at < source->childCount() &&
               QString::compare(source->child(at)->text(0), text, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    source->insertChild(at, item);
    return item;
}

void CTreeViewEx::RebuildItemTexts(int mode) {
    for (int s = 0; s < topLevelItemCount(); ++s) {
        QTreeWidgetItem* source = topLevelItem(s);
        const mtrc_search* search = SearchOf(source);
        // The search's own path, decoded from the file system's encoding, comes first; the item's
        // text is used when the record or its path is missing.
        const QString sourcePath = search != nullptr && search->path != nullptr
                                       ? QFile::decodeName(search->path)
                                       : source->text(0);
        for (int f = 0; f < source->childCount(); ++f) {
            QTreeWidgetItem* file = source->child(f);
            const FileRecord* record = FileRecordOf(file);
            // Items without a record or a path keep their current text.
            if (record == nullptr || record->path == nullptr)
                continue;
            file->setText(0, FileItemText(QFile::decodeName(record->path), sourcePath, mode));
        }
    }
}

bool CTreeViewEx::viewportEvent(QEvent* event) {
    // The tool-tip helper sees each event first; when it handles one, the base class never gets
    // it.
    return HandleCutTextTip(this, event) || QTreeWidget::viewportEvent(event);
}

void CTreeViewEx::CollectRecords(const QTreeWidgetItem* item,
                                 std::unordered_set<const void*>& out) {
    // This walks the same items as ReleaseRecords, so the set matches what a release would free;
    // items whose data was already cleared add nothing.
    if (void* record = item->data(0, kRecordRole).value<void*>())
        out.insert(record);
    for (int i = 0; i < item->childCount(); ++i)
        CollectRecords(item->child(i), out);
}

void CTreeViewEx::CollectAllRecords(std::unordered_set<const void*>& out) const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        CollectRecords(topLevelItem(i), out);
}

void CTreeViewEx::ReleaseRecords(QTreeWidgetItem* item) {
    // Children are released first, while their parent still holds its own record.
    for (int i = 0; i < item->childCount(); ++i)
        ReleaseRecords(item->child(i));
    // The handles take the records back and release them as they go.
    if (item->parent() == nullptr)
        kestrum::SearchHandle(SearchOf(item)).reset();
    else
        kestrum::FileRecordHandle(FileRecordOf(item)).reset();
    // After clearing, a second release or a later collect finds null rather than the freed
    // pointer.
    SetRecord(item, nullptr);
}

void CTreeViewEx::DeleteSource(QTreeWidgetItem* source) {
    // The records go while the items still exist; deleting the item also removes it from the tree
    // and deletes its children.
    ReleaseRecords(source);
    delete source;
}

void CTreeViewEx::DeleteAllItems() {
    for (int i = 0; i < topLevelItemCount(); ++i)
        ReleaseRecords(topLevelItem(i));
    // clear() deletes the items but not their records, so the release loop has to come first.
    clear();
}
