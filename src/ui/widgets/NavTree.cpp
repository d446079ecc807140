// SPDX-License-Identifier: Apache-2.0
#include "NavTree.h"

#include <QMouseEvent>
#include <QPainter>

// Draws the tree's connecting lines itself and filters mouse presses before the base class can
// change the selection. A press that is held back is remembered until the release, so that the
// base class gets either both events or neither. The click signal is sent from the release,
// whichever way the press went.
TNavTree::TNavTree(QWidget* Parent) : QTreeWidget(Parent) {}

void TNavTree::drawBranches(QPainter* Painter, const QRect& Rect, const QModelIndex& Index) const {
  int depth = 0;
  for (QModelIndex up = Index.parent(); up.isValid(); up = up.parent()) ++depth;
  if (depth == 0) return;  // no line at the root
  const int indent = indentation();
  // With indent 20, depth 2 and Rect ending at x 39, left is 0; a 16-pixel icon puts the node's
  // own line at x 30 and its parent's at x 10.
  const int left = Rect.right() + 1 - depth * indent;  // x of the root's column
  const int middleY = Rect.top() + Rect.height() / 2;
  // Lines hang from the middle of the parent's picture.
  const int pictureMiddle = iconSize().width() / 2 + 2;
  Painter->save();
  QPen pen(palette().color(QPalette::Mid), 1, Qt::DotLine);
  Painter->setPen(pen);
  QModelIndex node = Index;
  // Goes from the node up to the root's children. The node's own level gets the corner; a level
  // above gets a line through the row only if that ancestor has a later sibling to reach.
  for (int level = depth; level >= 1; --level) {
    const int x = left + (level - 1) * indent + pictureMiddle;
    const bool hasNext = node.sibling(node.row() + 1, 0).isValid();
    if (level == depth) {
      Painter->drawLine(x, Rect.top(), x, hasNext ? Rect.bottom() : middleY);
      Painter->drawLine(x, middleY, left + level * indent - 1, middleY);
    } else if (hasNext) {
      Painter->drawLine(x, Rect.top(), x, Rect.bottom());
    }
    node = node.parent();
  }
  Painter->restore();
}

void TNavTree::mousePressEvent(QMouseEvent* Event) {
  FIgnoredPress =
      Event->button() != Qt::LeftButton || !indexAt(Event->position().toPoint()).isValid();
  if (FIgnoredPress) {
    Event->accept();  // the selection stays as it is
    return;
  }
  QTreeWidget::mousePressEvent(Event);
}

void TNavTree::mouseReleaseEvent(QMouseEvent* Event) {
  if (!FIgnoredPress) QTreeWidget::mouseReleaseEvent(Event);
  FIgnoredPress = false;
  Event->accept();
  // Sent last, when the flag is already reset and the base class is done with the release.
  if (Event->button() == Qt::LeftButton) emit Click();
}
