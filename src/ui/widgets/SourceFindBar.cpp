// SPDX-License-Identifier: Apache-2.0
#include "SourceFindBar.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>

namespace {

// The status texts, in the language of the window.
QString NotFound() {
  // A free function has no tr(), so the class name is given as the context, the same one that the
  // bar's own tr() texts use.
  return QCoreApplication::translate("TSourceFindBar", "見つかりません");
}
QString WrappedToStart() {
  return QCoreApplication::translate("TSourceFindBar", "先頭に戻って検索しました");
}
QString WrappedToEnd() {
  return QCoreApplication::translate("TSourceFindBar", "末尾に戻って検索しました");
}

// What the bar leaves free at the right of the view's text area.
constexpr int kRightGap = 2;

}  // namespace

TFindBarLayout::~TFindBarLayout() {
  // The layout owns its items. Deleting a QWidgetItem leaves the widget itself alone.
  for (const Entry& entry : Entries) delete entry.Item;
}

void TFindBarLayout::AddWidget(QWidget* Widget, Role Kind) {
  // A QLayout subclass has to call this itself: it takes the widget out of any earlier layout and
  // gives it this layout's parent widget.
  addChildWidget(Widget);
  Entries.push_back({new QWidgetItem(Widget), Kind});
  invalidate();
}

void TFindBarLayout::addItem(QLayoutItem* Item) {
  // An item that comes through the plain QLayout interface has no role, so it is treated as one
  // that may wrap. The layout owns it from here on.
  Entries.push_back({Item, Role::MayWrap});
  invalidate();
}

QLayoutItem* TFindBarLayout::itemAt(int Index) const {
  // Qt walks a layout by counting up until it gets null, so an index past the end is a normal
  // call.
  return Index >= 0 && Index < count() ? Entries[static_cast<size_t>(Index)].Item : nullptr;
}

QLayoutItem* TFindBarLayout::takeAt(int Index) {
  if (Index < 0 || Index >= count()) return nullptr;
  QLayoutItem* item = Entries[static_cast<size_t>(Index)].Item;
  Entries.erase(Entries.begin() + Index);
  invalidate();
  // The item is no longer in Entries, so the caller now owns it.
  return item;
}

int TFindBarLayout::Gap() const {
  // spacing() can be negative when none is set, which would make controls overlap.
  return std::max(0, spacing());
}

// The search box at its minimum width when Shrunk; the rest always at their hint's.
int TFindBarLayout::WidthOf(const Entry& Control, bool Shrunk) const {
  if (Control.Kind == Role::SearchBox && Shrunk) return Control.Item->minimumSize().width();
  return Control.Item->sizeHint().width();
}

int TFindBarLayout::RowWidth(const std::vector<const Entry*>& Row, bool Shrunk) const {
  int width = 0;
  for (const Entry* control : Row) width += WidthOf(*control, Shrunk);
  // One gap fewer than controls: widths 50, 30 and 20 with a gap of 4 make 108. An empty row is 0
  // wide.
  return width + Gap() * std::max(0, static_cast<int>(Row.size()) - 1);
}

int TFindBarLayout::RowHeight() const {
  int height = 0;
  for (const Entry& entry : Entries) {
    // Items of hidden widgets are empty and take no room. Every row gets the height of the tallest
    // control, whichever row that one is in.
    if (!entry.Item->isEmpty()) height = std::max(height, entry.Item->sizeHint().height());
  }
  return height;
}

int TFindBarLayout::HeightOf(const Rows& Arranged) const {
  const QMargins margins = contentsMargins();
  const int rows = static_cast<int>(Arranged.size());
  // Two rows of 24 with a gap of 4 and margins of 2 above and below make 56.
  return margins.top() + margins.bottom() + rows * RowHeight() + std::max(0, rows - 1) * Gap();
}

// Sizing and placing both use this arrangement, so the height asked for matches the rows laid out.
// The result points into Entries and holds only until that vector changes.
TFindBarLayout::Rows TFindBarLayout::RowsIn(int Room) const {
  std::vector<const Entry*> shown;
  for (const Entry& entry : Entries) {
    if (!entry.Item->isEmpty()) shown.push_back(&entry);
  }
  std::vector<bool> onFirst(shown.size());
  for (size_t i = 0; i < shown.size(); ++i) onFirst[i] = shown[i]->Kind != Role::MayWrap;
  // Built anew from the flags each time, so that a control let in later still stands at its place
  // in the order, not at the row's end.
  const auto firstRow = [&] {
    std::vector<const Entry*> row;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (onFirst[i]) row.push_back(shown[i]);
    }
    return row;
  };
  Rows rows;
  std::vector<const Entry*> rest;
  if (RowWidth(firstRow(), true) <= Room) {
    // Those that may wrap stay on the first row while they fit; after the
    // first that does not, all go below, so that their order holds.
    bool wrapping = false;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (onFirst[i]) continue;
      if (!wrapping) {
        // Tried on the row first and taken back if too wide. In 300 pixels, with 200 taken and a
        // gap of 4, a control of 80 fits (284); a further one of 90 would make 378 and goes below.
        onFirst[i] = true;
        if (RowWidth(firstRow(), true) <= Room) continue;
        onFirst[i] = false;
        wrapping = true;
      }
      rest.push_back(shown[i]);
    }
    rows.push_back(firstRow());
  } else {
    rest = shown;  // too narrow even for the first row: everything flows in its order
  }
  std::vector<const Entry*> row;
  for (const Entry* control : rest) {
    row.push_back(control);
    // A control that is alone on its row stays there even if wider than Room; without the size
    // check an empty row would be added before it.
    if (row.size() > 1 && RowWidth(row, true) > Room) {
      row.pop_back();
      rows.push_back(row);
      row.assign(1, control);
    }
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

QSize TFindBarLayout::SizeWithin(int Width) const {
  const QMargins margins = contentsMargins();
  const int side = margins.left() + margins.right();
  int widest = 0;
  // Rows are chosen with the search box shrunk but measured with it at its full hint, so a row can
  // come out wider than Width; the limit below then applies.
  for (const auto& row : RowsIn(Width - side)) widest = std::max(widest, RowWidth(row, false));
  const int width = std::min(Width, widest + side);
  // Arranged again for the final width, so that the height belongs to the width returned.
  return {width, HeightOf(RowsIn(width - side))};
}

QSize TFindBarLayout::sizeHint() const {
  // With practically unlimited room all controls stand in one row at their full hints.
  return SizeWithin(QWIDGETSIZE_MAX);
}

// As narrow as the bar gets with nothing cut: the first row's own controls
// beside the smallest search box, or the widest of those that wrap.
QSize TFindBarLayout::minimumSize() const {
  std::vector<const Entry*> first;
  int widest = 0;
  for (const Entry& entry : Entries) {
    if (entry.Item->isEmpty()) continue;
    if (entry.Kind == Role::MayWrap) {
      // Each of these can have a row to itself, so only the widest counts, not their sum.
      widest = std::max(widest, WidthOf(entry, true));
    } else {
      first.push_back(&entry);
    }
  }
  const QMargins margins = contentsMargins();
  const int width = std::max(widest, RowWidth(first, true)) + margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

int TFindBarLayout::heightForWidth(int Width) const {
  const QMargins margins = contentsMargins();
  return HeightOf(RowsIn(Width - margins.left() - margins.right()));
}

void TFindBarLayout::setGeometry(const QRect& Rect) {
  // The base class stores the rectangle that contentsRect() reads, so this call comes first.
  QLayout::setGeometry(Rect);
  const QRect area = contentsRect();
  const Qt::LayoutDirection direction =
      parentWidget() ? parentWidget()->layoutDirection() : QGuiApplication::layoutDirection();
  const int height = RowHeight();
  int y = area.top();
  for (const auto& row : RowsIn(area.width())) {
    // The search box takes what its row leaves, more or less than its hint.
    const int spare = area.width() - RowWidth(row, false);
    int x = area.left();
    for (const Entry* control : row) {
      int width = WidthOf(*control, false);
      // With 300 pixels for a row whose hints add up to 340, spare is -40 and a box with a hint of
      // 150 gets 110. A row without the search box leaves its spare room empty.
      if (control->Kind == Role::SearchBox) width = std::max(0, width + spare);
      // Positions are computed from left to right; visualRect mirrors them within the area for a
      // right-to-left layout.
      control->Item->setGeometry(QStyle::visualRect(direction, area, QRect(x, y, width, height)));
      x += width + Gap();
    }
    y += height + Gap();
  }
}

TSourceFindBar::TSourceFindBar(TSourceView& Owner) : QFrame(&Owner), View(Owner) {
  setObjectName(QStringLiteral("pnFind"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  // Without a cursor of its own the bar would show the one set on the view.
  setCursor(Qt::ArrowCursor);
  Row.setContentsMargins(4, 2, 2, 2);
  Row.setSpacing(4);
  setLayout(&Row);

  Edit.setObjectName(QStringLiteral("edFind"));
  Edit.setPlaceholderText(tr("検索する文字列"));
  // This is the width down to which the layout may shrink the box.
  Edit.setMinimumWidth(fontMetrics().averageCharWidth() * 24);
  Edit.installEventFilter(this);
  MatchCase.setObjectName(QStringLiteral("cbMatchCase"));
  MatchCase.setText(tr("大文字と小文字を区別"));
  Previous.setObjectName(QStringLiteral("btFindPrevious"));
  Previous.setText(tr("前へ"));
  Previous.setToolTip(tr("前を検索 (Shift+F3)"));
  Next.setObjectName(QStringLiteral("btFindNext"));
  Next.setText(tr("次へ"));
  Next.setToolTip(tr("次を検索 (F3)"));
  StatusLabel.setObjectName(QStringLiteral("lbFindStatus"));
  CloseButton.setObjectName(QStringLiteral("btFindClose"));
  CloseButton.setText(QStringLiteral("✕"));
  CloseButton.setToolTip(tr("閉じる (Esc)"));
  CloseButton.setAutoRaise(true);
  StatusLabel.installEventFilter(this);
  using Role = TFindBarLayout::Role;
  // The order of these calls is the order on screen, also for the controls that wrap.
  Row.AddWidget(&Edit, Role::SearchBox);
  Row.AddWidget(&MatchCase, Role::MayWrap);
  Row.AddWidget(&Previous, Role::FirstRow);
  Row.AddWidget(&Next, Role::FirstRow);
  Row.AddWidget(&StatusLabel, Role::MayWrap);
  Row.AddWidget(&CloseButton, Role::FirstRow);

  connect(&Edit, &QLineEdit::textChanged, this, [this] { Refresh(); });
  connect(&MatchCase, &QCheckBox::toggled, this, [this] { Refresh(); });
  connect(&Previous, &QToolButton::clicked, this,
          [this] { Search(TSourceView::FindFrom::BeforeSelection); });
  connect(&Next, &QToolButton::clicked, this,
          [this] { Search(TSourceView::FindFrom::AfterSelection); });
  connect(&CloseButton, &QToolButton::clicked, this, [this] { Close(); });
}

void TSourceFindBar::Place() {
  const QRect area = View.viewport()->geometry();
  const QMargins frame = contentsMargins();
  const int side = frame.left() + frame.right();
  const int room = std::max(0, area.width() - kRightGap);
  // SizeWithin knows the layout's margins but not the frame, which is taken off and added back. In
  // a viewport 500 wide, room is 498; with a frame of 1 on each side and controls that want 396,
  // the bar is 398 wide and starts 100 from the left.
  const int width = std::min(room, Row.SizeWithin(room - side).width() + side);
  const int height = std::min(area.height(), heightForWidth(width));
  setGeometry(area.left() + room - width, area.top(), width, height);
}

void TSourceFindBar::KeepRoomForStatus() {
  const QFontMetrics metrics(StatusLabel.font());
  int widest = 0;
  for (const QString& text : {NotFound(), WrappedToStart(), WrappedToEnd()}) {
    // A glyph can reach beyond its advance, so the larger of the two measures is used.
    widest =
        std::max({widest, metrics.horizontalAdvance(text), metrics.boundingRect(text).width()});
  }
  const QMargins frame = StatusLabel.contentsMargins();
  StatusLabel.setMinimumWidth(widest + frame.left() + frame.right() + 2 * StatusLabel.margin());
  FRoomKept = true;
}

// A control that wants another size (a new font, the clear button's first
// showing) has the bar sized and placed again.
bool TSourceFindBar::event(QEvent* Event) {
  const bool done = QFrame::event(Event);
  // The base class handles the request first. isHidden() asks about the bar alone, so an open bar
  // is placed even while its window is not on screen.
  if (Event->type() == QEvent::LayoutRequest && !isHidden()) Place();
  return done;
}

void TSourceFindBar::Open(const QString& Initial) {
  // Its icon loads the icon theme; not before the bar is first wanted.
  Edit.setClearButtonEnabled(true);
  if (!FRoomKept) KeepRoomForStatus();
  show();
  raise();
  // An empty Initial keeps the text of the last search.
  if (!Initial.isEmpty() && Initial != Edit.text()) {
    // textChanged would otherwise run Refresh, and merely opening the bar would start a search.
    const QSignalBlocker quiet(Edit);
    Edit.setText(Initial);
  }
  // Set here because the blocked signal did not do it, and because Close has cleared it while the
  // text stayed in the box.
  View.SetHighlight(Edit.text(), MatchCase.isChecked());
  StatusLabel.clear();
  Edit.setFocus(Qt::ShortcutFocusReason);
  Edit.selectAll();
}

void TSourceFindBar::Close() {
  hide();
  View.SetHighlight({}, false);
  View.setFocus(Qt::OtherFocusReason);
}

// A changed text or case searches again from the selection's start, so that
// the match grows with the text typed.
void TSourceFindBar::Refresh() {
  View.SetHighlight(Edit.text(), MatchCase.isChecked());
  if (Edit.text().isEmpty()) {
    // Nothing was searched; the Found result serves to clear the status and the box's failure
    // colour.
    ShowResult(TSourceView::FindResult::Found, TSourceView::FindFrom::SelectionStart);
    return;
  }
  Search(TSourceView::FindFrom::SelectionStart);
}

void TSourceFindBar::Search(TSourceView::FindFrom From) {
  if (Edit.text().isEmpty()) return;
  ShowResult(View.Find(Edit.text(), MatchCase.isChecked(), From), From);
}

void TSourceFindBar::ShowResult(TSourceView::FindResult Result, TSourceView::FindFrom From) {
  // Starting from the parent's palette drops the colour of an earlier failure whenever the result
  // is not NotFound.
  QPalette palette = Edit.parentWidget()->palette();
  switch (Result) {
    case TSourceView::FindResult::NotFound: {
      StatusLabel.setText(NotFound());
      // Lightness runs from 0 to 255; a base below the middle gets a dark red, so that light text
      // stays readable on it.
      const bool dark = palette.color(QPalette::Base).lightness() < 128;
      palette.setColor(QPalette::Base, dark ? QColor(110, 36, 36) : QColor(255, 208, 208));
      break;
    }
    case TSourceView::FindResult::FoundPastEnd:
      // One result covers both directions. Only a search for the previous match goes round to the
      // end of the text.
      StatusLabel.setText(From == TSourceView::FindFrom::BeforeSelection ? WrappedToEnd()
                                                                         : WrappedToStart());
      break;
    case TSourceView::FindResult::Found:
      StatusLabel.clear();
      break;
  }
  Edit.setPalette(palette);
}

// Enter and F3 go to the next match, with Shift to the previous; Escape closes.
// The status line's font sets the room it keeps.
bool TSourceFindBar::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == &StatusLabel &&
      (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange)) {
    if (isVisible()) {
      KeepRoomForStatus();
    } else {
      FRoomKept = false;  // measured again when the bar opens
    }
  }
  if (Watched == &Edit &&
      (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(Event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    const bool ours = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                      key->key() == Qt::Key_F3 || key->key() == Qt::Key_Escape;
    if (ours && Event->type() == QEvent::ShortcutOverride) {
      // Qt asks this before it matches shortcuts. Accepting makes the key arrive as a normal
      // KeyPress, handled below, instead of setting off a shortcut on the same key.
      Event->accept();
      return true;
    }
    if (ours) {
      if (key->key() == Qt::Key_Escape) {
        Close();
      } else {
        Search(shift ? TSourceView::FindFrom::BeforeSelection
                     : TSourceView::FindFrom::AfterSelection);
      }
      // The key stops here, so neither the line edit nor a parent widget acts on it too.
      return true;
    }
  }
  return QFrame::eventFilter(Watched, Event);
}
