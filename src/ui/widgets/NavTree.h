// SPDX-License-Identifier: Apache-2.0
// The navigation tree: dotted lines join each node to its parent (none at
// the root), only a left press on a node selects (a press on empty space keeps
// the selection), and a left click anywhere in the tree is reported, on a node
// or not. Keyboard moves are not clicks.
#pragma once

#include <QTreeWidget>

class TNavTree : public QTreeWidget {
  Q_OBJECT
public:
  explicit TNavTree(QWidget* Parent = nullptr);

signals:
  void Click();

protected:
  void drawBranches(QPainter* Painter, const QRect& Rect, const QModelIndex& Index) const override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  bool FIgnoredPress = false;
};
