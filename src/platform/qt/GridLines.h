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
};
