/*
 * Shows one LF-separated buffer as unwrapped rows, addressing everything by character offset into
 * it. Setting a text rebuilds the line starts, which turn offsets into lines and back for
 * painting, mouse hits and caret moves. Keys and mouse end in a caret move that scrolls the caret
 * into view and repaints; the selection is the span between anchor and caret. Line layouts are
 * made on demand and cached by line number, so a change of text or font has to drop them before
 * anything is measured again.
 */
#include "SourceView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "Fonts.h"

namespace {

// The pane's margin around the text and its tab stops, as a plain text edit has them.
constexpr int kMargin = 4;
constexpr qreal kTabStop = 80;

// Combining marks count so that a letter and its mark are not split by a double click.
bool IsWordChar(QChar Ch) {
  return Ch.isLetterOrNumber() || Ch == QLatin1Char('_') || Ch.isMark();
}

}  // namespace

// Setting the font can already deliver a font change, and so a scroll bar update, while there are
// no lines yet. The final SetText then enters the first line start; from there on LineCount() is
// at least 1, which the clamps to LineCount() - 1 rely on.
TSourceView::TSourceView(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setFont(fonts::Gothic(15));
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  SetText({});
}

// Defined here because the header only forward-declares QTextLayout, and destroying the cached
// layouts needs the complete type.
TSourceView::~TSourceView() = default;

void TSourceView::SetText(const std::string& Utf8CrLf) {
  // One pass drops the CR of each CR LF in place and finds the line starts.
  Text = QString::fromUtf8(Utf8CrLf.data(), static_cast<qsizetype>(Utf8CrLf.size()));
  QChar* data = Text.data();
  const int size = static_cast<int>(Text.size());
  LineStarts.assign(1, 0);
  LineStarts.reserve(static_cast<size_t>(size / 32) + 1);
  LongestLine = 0;
  int longest = -1, out = 0;
  // The loop runs one step past the last character so that the final line, which has no LF, is
  // measured too. For "a", CR, LF, "b" the buffer becomes "a", LF, "b" with line starts 0 and 2. A
  // CR without an LF after it stays in the text. An empty text yields one empty line.
  for (int in = 0; in <= size; ++in) {
    if (in < size && data[in] == QLatin1Char('\r') && in + 1 < size &&
        data[in + 1] == QLatin1Char('\n')) {
      continue;
    }
    if (in < size && data[in] != QLatin1Char('\n')) {
      data[out++] = data[in];
      continue;
    }
    // Starting from -1 lets even an empty first line count as the longest. Only a strictly longer
    // line replaces it, so the first of equals is kept.
    if (out - LineStarts.back() > longest) {
      longest = out - LineStarts.back();
      LongestLine = LineCount() - 1;
    }
    if (in == size) break;
    data[out++] = data[in];
    LineStarts.push_back(out);
  }
  Text.truncate(out);
  LineStarts.shrink_to_fit();
  // The cache is keyed by line number, so old entries would show the previous text. A ContentWidth
  // of 0 makes UpdateScrollBars measure the new one.
  ForgetLayouts();
  ContentWidth = 0;
  Anchor = Caret = 0;
  WantedX = -1;
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

QString TSourceView::SelectedText() const {
  const int from = std::min(Anchor, Caret);
  return Text.mid(from, std::max(Anchor, Caret) - from);
}

int TSourceView::FirstVisibleLine() const {
  return verticalScrollBar()->value();
}

int TSourceView::LineOf(int Position) const {
  const auto it = std::upper_bound(LineStarts.begin(), LineStarts.end(), Position);
  return static_cast<int>(it - LineStarts.begin()) - 1;
}

// The offset of the line's LF, or the text size for the last line, which has none. The LF itself
// is therefore outside the line's layout.
int TSourceView::LineEnd(int Line) const {
  return Line + 1 < LineCount() ? LineStart(Line + 1) - 1 : static_cast<int>(Text.size());
}

// At least 1, since other methods divide by it.
int TSourceView::LineHeight() const {
  return std::max(1, fontMetrics().lineSpacing());
}

// Counts whole rows only, below the top margin: a height of 304 with 20-pixel lines gives 15. The
// minimum of 1 keeps paging and scrolling moving in a very low pane.
int TSourceView::VisibleLines() const {
  return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

void TSourceView::SelectAll() {
  Anchor = 0;
  Caret = static_cast<int>(Text.size());
  viewport()->update();
}

void TSourceView::Copy() const {
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

// The commands are enabled by the state at this moment, so a menu is made for each use rather than
// kept.
std::unique_ptr<QMenu> TSourceView::CreateContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  QAction* copy = menu->addAction(QStringLiteral("コピー(&C)"), this, [this] { Copy(); });
  copy->setObjectName(QStringLiteral("actCopy"));
  copy->setEnabled(HasSelection());
  menu->addSeparator();
  QAction* all = menu->addAction(QStringLiteral("すべてを選択"), this, [this] { SelectAll(); });
  all->setObjectName(QStringLiteral("actSelectAll"));
  all->setEnabled(!Text.isEmpty());
  return menu;
}

// A line's layout, made when the line is first shown and kept while it may be
// shown again; the cache is emptied when it grows well past a screenful.
QTextLayout& TSourceView::Layout(int Line) const {
  auto found = Layouts.find(Line);
  if (found != Layouts.end()) return *found->second;
  // Clearing destroys layouts handed out earlier, so a returned reference holds only until the
  // next call of Layout, including calls made through XOf or MoveCaret. With 30 visible lines the
  // cache is emptied once it holds more than 136.
  if (static_cast<int>(Layouts.size()) > 4 * VisibleLines() + 16) Layouts.clear();
  const int start = LineStart(Line);
  auto layout = std::make_unique<QTextLayout>(Text.mid(start, LineEnd(Line) - start), font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(kTabStop);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) line.setPosition(QPointF(0, 0));
  layout->endLayout();
  return *Layouts.emplace(Line, std::move(layout)).first->second;
}

void TSourceView::ForgetLayouts() {
  Layouts.clear();
}

void TSourceView::UpdateScrollBars() {
  const int visible = VisibleLines();
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  // The scroll value is the number of the top line: 100 lines with 30 visible give a range of 0 to
  // 70.
  verticalScrollBar()->setRange(0, std::max(0, LineCount() - visible));
  // Zero means not measured yet. The line with the most characters is only an estimate, as wide
  // characters or tabs can make a shorter line wider; painting corrects that.
  if (ContentWidth == 0 && !Text.isEmpty()) {
    QTextLayout& longest = Layout(LongestLine);
    if (longest.lineCount()) {
      ContentWidth = static_cast<int>(std::ceil(longest.lineAt(0).naturalTextWidth()));
    }
  }
  const int width = viewport()->width();
  horizontalScrollBar()->setPageStep(width);
  horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
  horizontalScrollBar()->setRange(0, std::max(0, ContentWidth + 2 * kMargin - width));
}

void TSourceView::paintEvent(QPaintEvent* Event) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.setPen(pal.color(QPalette::Text));  // the text and the caret
  const int height = LineHeight();
  const int first = FirstVisibleLine();
  const int x0 = kMargin - horizontalScrollBar()->value();
  const int selFrom = std::min(Anchor, Caret), selTo = std::max(Anchor, Caret);
  // Rows are counted from the top of the pane even when only a lower part needs repainting; the
  // bottom of the area ends the loop.
  const int rowsShown = Event->rect().bottom() / height + 1;
  int widest = ContentWidth;
  for (int row = 0; row <= rowsShown && first + row < LineCount(); ++row) {
    const int line = first + row;
    const int y = kMargin + row * height;
    QTextLayout& layout = Layout(line);
    const int start = LineStart(line), end = LineEnd(line);
    QList<QTextLayout::FormatRange> selections;
    // The selection is half-open, and the layout wants it relative to its own line. For a
    // selection from 3 to 12 and a line from 5 to 10, the range starts at 0 with length 5, and the
    // line end is marked below as well.
    if (selFrom < end && selTo > start) {
      QTextLayout::FormatRange range;
      range.start = std::max(selFrom, start) - start;
      range.length = std::min(selTo, end) - start - range.start;
      range.format.setBackground(pal.brush(QPalette::Highlight));
      range.format.setForeground(pal.brush(QPalette::HighlightedText));
      selections.append(range);
    }
    layout.draw(&painter, QPointF(x0, y), selections);
    const qreal lineWidth = layout.lineCount() ? layout.lineAt(0).naturalTextWidth() : 0;
    widest = std::max(widest, static_cast<int>(std::ceil(lineWidth)));
    // The line end inside the selection shows as a space's width.
    if (selFrom <= end && selTo > end) {
      painter.fillRect(
          QRectF(x0 + lineWidth, y, fontMetrics().horizontalAdvance(QLatin1Char(' ')), height),
          pal.brush(QPalette::Highlight));
    }
    if (line == LineOf(Caret) && hasFocus() && layout.lineCount()) {
      layout.drawCursor(&painter, QPointF(x0, y), Caret - start);
    }
  }
  // Done after the loop because it changes the scroll ranges. The width only grows here, so the
  // repaints it causes come to rest.
  if (widest > ContentWidth) {
    ContentWidth = widest;
    UpdateScrollBars();
  }
}

void TSourceView::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  UpdateScrollBars();
}

int TSourceView::XOf(int Position) const {
  const int line = LineOf(Position);
  QTextLayout& layout = Layout(line);
  if (!layout.lineCount()) return 0;
  return static_cast<int>(layout.lineAt(0).cursorToX(Position - LineStart(line)));
}

int TSourceView::PositionAt(const QPoint& Point, bool OnCharacter) const {
  // Integer division rounds toward zero, so points above the text need one row less: y = -10 with
  // 20-pixel lines gives -14 / 20 = 0, then -1. A drag above the pane thus reaches the line before
  // the first visible one.
  const int row = (Point.y() - kMargin) / LineHeight() - (Point.y() < kMargin ? 1 : 0);
  const int line = std::clamp(FirstVisibleLine() + row, 0, LineCount() - 1);
  QTextLayout& layout = Layout(line);
  if (!layout.lineCount()) return LineStart(line);
  const qreal x = Point.x() - kMargin + horizontalScrollBar()->value();
  return LineStart(line) + layout.lineAt(0).xToCursor(x, OnCharacter
                                                             ? QTextLine::CursorOnCharacter
                                                             : QTextLine::CursorBetweenCharacters);
}

// Without Extend the anchor follows and the selection vanishes. WantedX is left to the callers,
// because vertical moves must keep it.
void TSourceView::MoveCaret(int Position, bool Extend) {
  Caret = std::clamp(Position, 0, static_cast<int>(Text.size()));
  if (!Extend) Anchor = Caret;
  EnsureCaretVisible();
  viewport()->update();
}

void TSourceView::EnsureCaretVisible() {
  const int line = LineOf(Caret);
  QScrollBar* vertical = verticalScrollBar();
  if (line < vertical->value()) {
    vertical->setValue(line);
  } else if (line >= vertical->value() + VisibleLines()) {
    vertical->setValue(line - VisibleLines() + 1);
  }
  const int x = XOf(Caret);
  const int width = viewport()->width() - 2 * kMargin;
  QScrollBar* horizontal = horizontalScrollBar();
  if (x < horizontal->value()) {
    horizontal->setValue(x);
  } else if (x > horizontal->value() + width) {
    horizontal->setValue(x - width);
  }
}

// The view's own keys win over the window's shortcuts while it has the focus.
bool TSourceView::event(QEvent* Event) {
  if (Event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(Event);
    // Shift and the keypad flag are ignored so that extending the selection and keypad arrows
    // count as navigation too. Combinations with Alt are not claimed and stay available as
    // shortcuts.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool navigation = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                            key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                            key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                            key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll) ||
        (navigation && (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier))) {
      // Accepting the override makes Qt deliver the key as an ordinary press, which keyPressEvent
      // then handles.
      Event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(Event);
}

void TSourceView::keyPressEvent(QKeyEvent* Event) {
  if (Event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  if (Event->matches(QKeySequence::Copy)) {
    Copy();
    return;
  }
  const bool extend = Event->modifiers() & Qt::ShiftModifier;
  const bool control = Event->modifiers() & Qt::ControlModifier;
  const int line = LineOf(Caret);
  const int size = static_cast<int>(Text.size());
  auto toLine = [&](int Target) {
    Target = std::clamp(Target, 0, LineCount() - 1);
    // The column is taken at the first vertical move and reused by the next ones, so passing
    // through a short line does not lose it. XOf has to run before the target's layout is fetched,
    // as it may empty the cache.
    if (WantedX < 0) WantedX = XOf(Caret);
    QTextLayout& layout = Layout(Target);
    const int column = layout.lineCount() ? layout.lineAt(0).xToCursor(WantedX) : 0;
    MoveCaret(LineStart(Target) + column, extend);
  };
  switch (Event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const bool right = Event->key() == Qt::Key_Right;
      // A plain arrow only collapses the selection to its edge: with anchor 5 and caret 9, Right
      // goes to 9 and Left to 5.
      if (!extend && HasSelection()) {
        MoveCaret(right ? std::max(Anchor, Caret) : std::min(Anchor, Caret), false);
        break;
      }
      QTextLayout& layout = Layout(line);
      const int column = Caret - LineStart(line);
      const auto mode = control ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
      int target = Caret;
      if (right) {
        // A layout knows only its own line, so stepping over the LF to the next line is done on
        // the offset itself, and likewise backwards at a line start.
        target = Caret == LineEnd(line) ? std::min(size, Caret + 1)
                                        : LineStart(line) + layout.nextCursorPosition(column, mode);
      } else {
        target = Caret == LineStart(line)
                     ? std::max(0, Caret - 1)
                     : LineStart(line) + layout.previousCursorPosition(column, mode);
      }
      MoveCaret(target, extend);
      break;
    }
    case Qt::Key_Up:
      toLine(line - 1);
      return;
    case Qt::Key_Down:
      toLine(line + 1);
      return;
    case Qt::Key_PageUp:
      // The view moves a page first and the caret follows by as many lines, so the caret keeps its
      // row unless an end of the text stops one of them.
      verticalScrollBar()->setValue(verticalScrollBar()->value() - VisibleLines());
      toLine(line - VisibleLines());
      return;
    case Qt::Key_PageDown:
      verticalScrollBar()->setValue(verticalScrollBar()->value() + VisibleLines());
      toLine(line + VisibleLines());
      return;
    case Qt::Key_Home:
      MoveCaret(control ? 0 : LineStart(line), extend);
      break;
    case Qt::Key_End:
      MoveCaret(control ? size : LineEnd(line), extend);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(Event);
      return;
  }
  // Reached by the horizontal moves only; the vertical ones return earlier and keep their column.
  WantedX = -1;
}

void TSourceView::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(Event);
    return;
  }
  Dragging = true;
  // Kept in a field because the scroll timer needs the last mouse position when no further move
  // events arrive.
  DragPoint = Event->position().toPoint();
  WantedX = -1;
  MoveCaret(PositionAt(DragPoint), Event->modifiers() & Qt::ShiftModifier);
}

void TSourceView::mouseMoveEvent(QMouseEvent* Event) {
  if (!Dragging || !(Event->buttons() & Qt::LeftButton)) return;
  DragPoint = Event->position().toPoint();
  MoveCaret(PositionAt(DragPoint), true);
  // Past an edge the view keeps scrolling while the button is held.
  if (viewport()->rect().contains(DragPoint)) {
    // A running timer is not restarted, since frequent mouse moves would otherwise keep putting
    // off its next tick.
    AutoScroll.stop();
  } else if (!AutoScroll.isActive()) {
    AutoScroll.start(50, this);
  }
}

void TSourceView::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) {
    Dragging = false;
    AutoScroll.stop();
  }
  Event->accept();
}

void TSourceView::timerEvent(QTimerEvent* Event) {
  if (Event->timerId() != AutoScroll.timerId()) {
    QAbstractScrollArea::timerEvent(Event);
    return;
  }
  if (!Dragging) {
    AutoScroll.stop();
    return;
  }
  const QRect area = viewport()->rect();
  QScrollBar* vertical = verticalScrollBar();
  // One line per tick; scrolling first means the caret is then placed by the lines now shown.
  // Sideways scrolling comes from MoveCaret bringing the caret into view.
  if (DragPoint.y() < area.top()) vertical->setValue(vertical->value() - 1);
  if (DragPoint.y() > area.bottom()) vertical->setValue(vertical->value() + 1);
  MoveCaret(PositionAt(DragPoint), true);
}

void TSourceView::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  // Asks for the character under the pointer, not the nearest boundary, which could lie behind it.
  // In "int a_b;" a double click on the "b" at 6 selects from 4 to 7.
  const int at = PositionAt(Event->position().toPoint(), true);
  const int line = LineOf(at);
  int from = at, to = at;
  while (from > LineStart(line) && IsWordChar(Text[from - 1])) --from;
  while (to < LineEnd(line) && IsWordChar(Text[to])) ++to;
  if (from == to && to < LineEnd(line)) ++to;  // a single mark or space
  Anchor = from;
  Caret = to;
  WantedX = -1;
  // Keeps small mouse moves before the release from replacing the selected word.
  Dragging = false;
  EnsureCaretVisible();
  viewport()->update();
}

void TSourceView::contextMenuEvent(QContextMenuEvent* Event) {
  // The temporary menu lives until exec returns, that is, until it is closed.
  CreateContextMenu()->exec(Event->globalPos());
}

void TSourceView::focusInEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusInEvent(Event);
  // The caret is painted only with the focus, so gaining or losing it needs a repaint.
  viewport()->update();
}

void TSourceView::focusOutEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusOutEvent(Event);
  viewport()->update();
}

void TSourceView::changeEvent(QEvent* Event) {
  QAbstractScrollArea::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) {
    // Cached layouts carry the old font, and the width measured with it no longer holds.
    ForgetLayouts();
    ContentWidth = 0;
    UpdateScrollBars();
  }
}

// The whole pane is repainted, as the rows are placed from the scroll values at each paint.
void TSourceView::scrollContentsBy(int, int) {
  viewport()->update();
}
