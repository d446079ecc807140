// SPDX-License-Identifier: Apache-2.0
#include "GridLines.h"

#include <QPainter>

// Paints the cell as the base delegate does, then adds a line on its right and bottom edges only,
// so that neighbours share one line.
void TGridLinesDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                               const QModelIndex& Index) const {
  QStyledItemDelegate::paint(Painter, Option, Index);
  // The view goes on using this painter, so the pen is put back afterwards.
  Painter->save();
  Painter->setPen(Option.palette.color(QPalette::Midlight));
  // right() and bottom() are the last pixels inside: a cell 50 wide at x 0 has its line at x 49.
  const QRect cell = Option.rect;
  Painter->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
  Painter->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
  Painter->restore();
}

QSize TGridLinesDelegate::sizeHint(const QStyleOptionViewItem& Option,
                                   const QModelIndex& Index) const {
  return QStyledItemDelegate::sizeHint(Option, Index) + QSize(0, 2);
}
