// SPDX-License-Identifier: Apache-2.0
// Grid lines between the cells of a report-style list (a QTreeWidget with
// columns), which Qt does not draw itself.
#pragma once

#include <QStyledItemDelegate>

class TGridLinesDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override;
  // Rows two pixels higher than the text: the line at a row's bottom would
  // otherwise cover underscores and descenders of its text.
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
};
