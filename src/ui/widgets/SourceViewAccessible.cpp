// SPDX-License-Identifier: Apache-2.0
#include "SourceViewAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMap>
#include <QRect>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <mutex>
#include <utility>

#include "SourceView.h"

namespace {

// A few whole lines of the view's text, so that Qt's own rules for
// characters, words, sentences and lines run over them instead of over a text
// of tens of thousands of lines. Every one of those rules breaks at a line
// end, so on whole lines they give what they give on the whole text, except
// where a search runs into the first or the last of the lines.
class TLinesText final : public QAccessibleTextInterface {
public:
  explicit TLinesText(QString Lines) : Lines(std::move(Lines)) {}

  int Size() const { return static_cast<int>(Lines.size()); }

  QString text(int Start, int End) const override { return Lines.mid(Start, End - Start); }
  int characterCount() const override { return Size(); }

  void selection(int, int* Start, int* End) const override { *Start = *End = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* Start, int* End) const override {
    *Start = *End = -1;
    return {};
  }

private:
  QString Lines;
};

enum class TSide { Before, At, After };

constexpr QTextBoundaryFinder::BoundaryReasons kItemEdge =
    QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem;

QString Item(const TLinesText& Lines, TSide Side, int Offset, QAccessible::TextBoundaryType Type,
             int* Start, int* End) {
  // Qt's own search for the word at the very start does not come back when no
  // word starts there; the item there runs to the next word's start or end.
  if (Side == TSide::At && Offset == 0 && Type == QAccessible::WordBoundary) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, Lines.text(0, Lines.Size()));
    if (!(finder.boundaryReasons() & kItemEdge)) {
      int end = 0;
      do {
        end = finder.toNextBoundary();
      } while (end > 0 && end < Lines.Size() && !(finder.boundaryReasons() & kItemEdge));
      *Start = 0;
      *End = end > 0 ? end : Lines.Size();
      return Lines.text(0, *End);
    }
  }
  switch (Side) {
    case TSide::Before:
      return Lines.QAccessibleTextInterface::textBeforeOffset(Offset, Type, Start, End);
    case TSide::At:
      return Lines.QAccessibleTextInterface::textAtOffset(Offset, Type, Start, End);
    case TSide::After:
      break;
  }
  return Lines.QAccessibleTextInterface::textAfterOffset(Offset, Type, Start, End);
}

QString EscapedFamily(QString Family) {
  for (const QChar special : {QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char(','),
                              QLatin1Char('='), QLatin1Char(';'), QLatin1Char('"')}) {
    Family.replace(special, QLatin1Char('\\') + special);
  }
  return Family;
}

class TSourceViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit TSourceViewAccessible(TSourceView* View)
      : QAccessibleWidget(View, QAccessible::EditableText) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text Type) const override {
    if (Type == QAccessible::Value) return View().toPlainText();
    return QAccessibleWidget::text(Type);
  }

  void* interface_cast(QAccessible::InterfaceType Type) override {
    if (Type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(Type);
  }

  // One selection at most: the view's, from its anchor to its caret.
  void selection(int Index, int* Start, int* End) const override {
    *Start = *End = 0;
    if (Index != 0 || !View().HasSelection()) return;
    *Start = std::min(View().AnchorPosition(), View().CaretPosition());
    *End = std::max(View().AnchorPosition(), View().CaretPosition());
  }
  int selectionCount() const override { return View().HasSelection() ? 1 : 0; }
  void addSelection(int Start, int End) override { setSelection(0, Start, End); }
  void removeSelection(int Index) override {
    if (Index == 0) setCursorPosition(View().CaretPosition());
  }
  void setSelection(int Index, int Start, int End) override {
    if (Index == 0) View().Select(Start, End);
  }

  int cursorPosition() const override { return View().CaretPosition(); }
  void setCursorPosition(int Position) override { View().Select(Position, Position); }

  QString text(int Start, int End) const override { return View().TextRange(Start, End); }
  int characterCount() const override { return View().CharacterCount(); }

  QString textBeforeOffset(int Offset, QAccessible::TextBoundaryType Type, int* Start,
                           int* End) const override {
    return Boundary(TSide::Before, Offset, Type, Start, End);
  }
  QString textAtOffset(int Offset, QAccessible::TextBoundaryType Type, int* Start,
                       int* End) const override {
    return Boundary(TSide::At, Offset, Type, Start, End);
  }
  QString textAfterOffset(int Offset, QAccessible::TextBoundaryType Type, int* Start,
                          int* End) const override {
    return Boundary(TSide::After, Offset, Type, Start, End);
  }

  QRect characterRect(int Offset) const override {
    if (Offset < 0 || Offset >= View().CharacterCount()) return {};
    const QRect rect = View().CharacterRect(Offset);
    return QRect(View().viewport()->mapToGlobal(rect.topLeft()), rect.size());
  }

  // The character whose rectangle holds the point, or -1 off every character
  // (the margin, past a line's end, below the last line).
  int offsetAtPoint(const QPoint& Point) const override {
    const QPoint local = View().viewport()->mapFromGlobal(Point);
    if (!View().viewport()->rect().contains(local)) return -1;
    const int offset = View().PositionAt(local, true);
    if (offset < 0 || offset >= View().CharacterCount()) return -1;
    return View().CharacterRect(offset).contains(local) ? offset : -1;
  }

  // Selects the text with the caret at its start, after its end was brought
  // into view: the whole of it shows when it fits, and its start otherwise.
  void scrollToSubstring(int Start, int End) override {
    View().Select(Start, End);
    View().Select(End, Start);
  }

  // The whole text is in the view's one font.
  QString attributes(int Offset, int* Start, int* End) const override {
    const int count = View().CharacterCount();
    if (Offset == -2) Offset = View().CaretPosition();
    if (Offset == -1 || Offset == count) Offset = count - 1;
    if (Offset < 0 || Offset >= count) {
      *Start = *End = -1;
      return {};
    }
    *Start = 0;
    *End = count;
    const QFont font = View().font();
    QMap<QString, QString> values;
    if (!font.family().isEmpty()) {
      values[QStringLiteral("font-family")] =
          QStringLiteral("\"%1\"").arg(EscapedFamily(font.family()));
    }
    if (font.pointSize() > 0) {
      values[QStringLiteral("font-size")] = QStringLiteral("%1pt").arg(font.pointSize());
    }
    values[QStringLiteral("font-weight")] =
        font.weight() > QFont::Normal ? QStringLiteral("bold") : QStringLiteral("normal");
    values[QStringLiteral("font-style")] =
        font.style() == QFont::StyleItalic    ? QStringLiteral("italic")
        : font.style() == QFont::StyleOblique ? QStringLiteral("oblique")
                                              : QStringLiteral("normal");
    QString out;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      out += it.key() + QLatin1Char(':') + it.value() + QLatin1Char(';');
    }
    return out;
  }

private:
  TSourceView& View() const { return *static_cast<TSourceView*>(widget()); }

  // Qt's rules run over the line of Offset and one line on each side. A line
  // needs no more; a character, word or sentence search that runs into the
  // first or the last of the lines is run again over twice as many.
  QString Boundary(TSide Side, int Offset, QAccessible::TextBoundaryType Type, int* Start,
                   int* End) const {
    const TSourceView& view = View();
    const int count = view.CharacterCount();
    if (Offset == -2) Offset = view.CaretPosition();
    if (Offset == -1) Offset = count;
    *Start = *End = -1;
    if (count == 0 || Offset < 0 || Offset > count) return {};
    // No word or sentence starts at the text's end; Qt's own search for one
    // there does not come back.
    if (Side == TSide::At && Offset == count &&
        (Type == QAccessible::WordBoundary || Type == QAccessible::SentenceBoundary)) {
      *Start = *End = count;
      return {};
    }

    const int last = view.LineCount() - 1;
    const int line = view.LineOf(Offset);
    const bool whole = Type == QAccessible::NoBoundary;
    const bool lines = Type == QAccessible::LineBoundary || Type == QAccessible::ParagraphBoundary;
    int first = whole ? 0 : std::max(0, line - 1);
    int bottom = whole ? last : std::min(last, line + 1);
    for (;;) {
      const int from = view.LineStart(first);
      const TLinesText text(
          view.TextRange(from, bottom < last ? view.LineStart(bottom + 1) : count));
      int start = -1, end = -1;
      QString found = Item(text, Side, Offset - from, Type, &start, &end);
      const int size = text.Size();
      bool back = false, forward = false;
      if (!whole && !lines) {
        switch (Side) {
          case TSide::Before:
            back = first > 0 && (start <= 0 || end <= 0);
            break;
          case TSide::At:
            back = first > 0 && start == 0;
            forward = bottom < last && end == size;
            break;
          case TSide::After:
            forward = bottom < last && (start < 0 || end < 0 || start >= size || end >= size);
            break;
        }
      }
      if (!back && !forward) {
        *Start = start < 0 ? -1 : start + from;
        *End = end < 0 ? -1 : end + from;
        return found;
      }
      const int more = bottom - first + 1;
      if (back) first = std::max(0, first - more);
      if (forward) bottom = std::min(last, bottom + more);
    }
  }
};

QAccessibleInterface* SourceViewFactory(const QString& ClassName, QObject* Object) {
  if (ClassName != QLatin1String("TSourceView")) return nullptr;
  auto* view = qobject_cast<TSourceView*>(Object);
  if (!view) return nullptr;
  // Qt owns the interface and deletes it with the view.
  return new TSourceViewAccessible(view);
}

}  // namespace

void InstallSourceViewAccessibility() {
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(SourceViewFactory); });
}
