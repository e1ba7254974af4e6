// What the program's item views share beyond their rows: the whole text of
// a cut item as its tool tip, and the mark of an item whose complexity is
// above the user's limit (a colour and an icon whose shape reads without
// the colour).
#pragma once

#include <QColor>
#include <QIcon>
#include <QModelIndex>
#include <QString>
#include <QStyleOptionViewItem>

class QAbstractItemView;
class QEvent;

// True when the view shows less than the whole text of `index`: its column
// is narrower than the text needs (the view elides it) or the item runs out
// of the visible part of the view. `base` is the view's item option.
bool IsItemTextCut(const QAbstractItemView* view, const QModelIndex& index,
                   const QStyleOptionViewItem& base);

// For a view's viewportEvent: a tool tip event shows the whole text of the
// item under the pointer when it is cut, and no tool tip otherwise. Returns
// true when the event was a tool tip event and is handled.
bool HandleCutTextTip(const QAbstractItemView* view, QEvent* event);

// True when `cc` is above a limit that is switched on.
inline bool IsOverComplexityLimit(int cc, int limit) {
    return limit > 0 && cc > limit;
}

// The mark: a background colour and a warning sign for the first cell.
QColor OverLimitBackground();
const QIcon& OverLimitIcon();
// Said by screen readers and shown as the mark's tool tip.
QString OverLimitDescription(int limit);
