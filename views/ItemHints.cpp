/*
 * Works out whether a view cell's display text is wider than the part of the cell on screen and,
 * if so, shows the whole text as a tool tip over that cell. It also supplies the background
 * colour, icon and description that mark an over-limit row. IsItemTextCut does the measuring, and
 * ShowCutTextTip uses it to answer a help event.
 */
#include "ItemHints.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

bool IsItemTextCut(const QAbstractItemView* view, const QModelIndex& index,
                   const QStyleOptionViewItem& base) {
    if (!index.isValid() || view->itemDelegateForIndex(index) == nullptr)
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    const QRect cell = view->visualRect(index);
    // The cell is clipped to the viewport, so a cell partly scrolled out of view counts as cut
    // even when its full rectangle would hold the text.
    const QRect shown = cell.intersected(view->viewport()->rect());
    QStyleOptionViewItem option = base;
    option.rect = cell;
    // The width needed is the delegate's size hint for the cell. For example, a hint of 120
    // against 80 visible pixels gives true.
    const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
    return needed > shown.width();
}

void ShowCutTextTip(const QAbstractItemView* view, QHelpEvent* event,
                    const QStyleOptionViewItem& base) {
    const QModelIndex index = view->indexAt(event->pos());
    if (IsItemTextCut(view, index, base)) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(),
                           view->viewport(), view->visualRect(index));
    } else {
        QToolTip::hideText();
        // The event is marked as not handled when there is no cut text to show.
        event->ignore();
    }
}

QColor OverLimitBackground() {
    return QColor(255, 214, 170);
}

const QIcon& OverLimitIcon() {
    // A function-local static is built once, on the first call, and every caller gets the same
    // icon.
    static const QIcon icon(QStringLiteral(":/icons/over-limit.svg"));
    return icon;
}

QString OverLimitDescription(int limit) {
    return QStringLiteral("Complexity above the limit of %1").arg(limit);
}
