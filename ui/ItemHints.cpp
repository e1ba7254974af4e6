/*
 * Decides whether an item view cuts an item's text, and answers tool tip events with the whole
 * text when it does. It also supplies the over-limit mark's colour, icon and screen-reader
 * description. HandleCutTextTip builds an item option from the view's font, icon size and elide
 * mode, then passes it to IsItemTextCut. IsItemTextCut compares the delegate's preferred width
 * with the visible part of the cell.
 */
#include "ItemHints.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

bool IsItemTextCut(const QAbstractItemView* view, const QModelIndex& index,
                   const QStyleOptionViewItem& base) {
    // Without a delegate there is no size hint to compare against, so the item counts as whole.
    if (!index.isValid() || view->itemDelegateForIndex(index) == nullptr)
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    const QRect cell = view->visualRect(index);
    // Clipping to the viewport makes a cell scrolled partly out of sight count as cut, even when
    // its column is wide enough.
    const QRect shown = cell.intersected(view->viewport()->rect());
    QStyleOptionViewItem option = base;
    option.rect = cell;
    const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
    return needed > shown.width();
}

namespace {

// The item option a view gives its delegate, as far as the width of an
// item's text depends on it.
QStyleOptionViewItem ItemOption(const QAbstractItemView* view) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(small, small);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view->textElideMode();
    return option;
}

} // namespace

bool HandleCutTextTip(const QAbstractItemView* view, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view->indexAt(help->pos());
    if (IsItemTextCut(view, index, ItemOption(view))) {
        QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(),
                           view->viewport(), view->visualRect(index));
    } else {
        // Hiding here closes a tip left over from a cut item, so moving onto a whole item shows
        // nothing.
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

QColor OverLimitBackground() {
    return QColor(255, 214, 170);
}

const QIcon& OverLimitIcon() {
    // Loaded from the resource on the first call, then shared by every caller.
    static const QIcon icon(QStringLiteral(":/icons/over-limit.svg"));
    return icon;
}

QString OverLimitDescription(int limit) {
    return QStringLiteral("Complexity above the limit of %1").arg(limit);
}
