// SPDX-License-Identifier: Apache-2.0
// The find bar over a source view: a search text, match case, previous and
// next, and a line that says when the search went round the text or found nothing.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>

#include <vector>

#include "SourceView.h"

// The bar's controls in one row when they fit. Where they do not, the search
// box shrinks first, down to its minimum width; then the controls that may
// wrap go to the rows below, in their order, and the others keep the first
// row. Every control but the search box gets its size hint's width, so none
// is cut and none overlaps another.
class TFindBarLayout : public QLayout {
public:
  enum class Role { SearchBox, FirstRow, MayWrap };

  TFindBarLayout() = default;
  ~TFindBarLayout() override;

  void AddWidget(QWidget* Widget, Role Kind);
  // The size the bar's controls want in at most Width (margins included).
  QSize SizeWithin(int Width) const;

  void addItem(QLayoutItem* Item) override;
  QLayoutItem* itemAt(int Index) const override;
  QLayoutItem* takeAt(int Index) override;
  int count() const override { return static_cast<int>(Entries.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int Width) const override;
  Qt::Orientations expandingDirections() const override { return {}; }
  void setGeometry(const QRect& Rect) override;

private:
  struct Entry {
    QLayoutItem* Item;
    Role Kind;
  };
  using Rows = std::vector<std::vector<const Entry*>>;
  // The rows in Room pixels between the margins.
  Rows RowsIn(int Room) const;
  int WidthOf(const Entry& Control, bool Shrunk) const;
  int RowWidth(const std::vector<const Entry*>& Row, bool Shrunk) const;
  int RowHeight() const;
  int Gap() const;
  int HeightOf(const Rows& Arranged) const;

  std::vector<Entry> Entries;
};

class TSourceFindBar : public QFrame {
  Q_OBJECT
public:
  explicit TSourceFindBar(TSourceView& View);

  // Shows the bar with the focus in its text, which becomes Initial unless that is empty.
  void Open(const QString& Initial);
  // Hides the bar, clears the highlight and gives the focus back to the view.
  void Close();
  void Search(TSourceView::FindFrom From);

  // Sizes the bar to its controls, as wide as the view's text area lets it
  // be, and puts it at the area's top right.
  void Place();

  QString Text() const { return Edit.text(); }
  QString Status() const { return StatusLabel.text(); }

protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void Refresh();
  void ShowResult(TSourceView::FindResult Result, TSourceView::FindFrom From);
  // The status line keeps the width of its longest text, so that the bar
  // keeps its shape whatever it says. Measured when the bar opens and when
  // the font changes while it shows: measuring loads the font, which a
  // window that never searches does not need before its first paint.
  void KeepRoomForStatus();
  bool FRoomKept = false;

  TSourceView& View;
  TFindBarLayout Row;
  QLineEdit Edit;
  QCheckBox MatchCase;
  QToolButton Previous;
  QToolButton Next;
  QLabel StatusLabel;
  QToolButton CloseButton;
};
