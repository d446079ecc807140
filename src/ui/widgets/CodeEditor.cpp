// SPDX-License-Identifier: Apache-2.0
#include "CodeEditor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

#include <memory>

class TLineNumberMargin : public QWidget {
public:
  explicit TLineNumberMargin(TCodeEditor& Editor) : QWidget(&Editor), FEditor(Editor) {}
  QSize sizeHint() const override { return {FEditor.LineNumberWidth(), 0}; }

protected:
  void paintEvent(QPaintEvent* Event) override { FEditor.PaintLineNumbers(Event); }

private:
  TCodeEditor& FEditor;
};

TCodeEditor::TCodeEditor(QWidget* Parent)
    : QPlainTextEdit(Parent), FMargin(std::make_unique<TLineNumberMargin>(*this).release()) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  connect(this, &QPlainTextEdit::blockCountChanged, this,
          [this] { setViewportMargins(LineNumberWidth(), 0, 0, 0); });
  connect(this, &QPlainTextEdit::updateRequest, this, &TCodeEditor::UpdateMargin);
  // The signal reports only changes of the line count, so the first margin is set here.
  setViewportMargins(LineNumberWidth(), 0, 0, 0);
}

int TCodeEditor::LineNumberWidth() const {
  int digits = 1;
  // Counts the digits of the last line number: 1234, 123, 12 makes 4. With the minimum of three,
  // the width first grows at 1000 lines.
  for (int lines = std::max(1, blockCount()); lines >= 10; lines /= 10) ++digits;
  return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

void TCodeEditor::GoToLine(int Line) {
  // Line counts from 1, blocks from 0. A number outside the text finds no valid block and leaves
  // the cursor alone.
  const QTextBlock block = document()->findBlockByNumber(Line - 1);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  setTextCursor(cursor);
  centerCursor();
  setFocus();
}

bool TCodeEditor::FindText(const QString& What, bool Backward) {
  if (What.isEmpty()) return false;
  const QTextDocument::FindFlags flags =
      Backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (find(What, flags)) return true;
  // Round the text once: from the other end.
  const QTextCursor kept = textCursor();
  QTextCursor from(document());
  from.movePosition(Backward ? QTextCursor::End : QTextCursor::Start);
  setTextCursor(from);
  if (find(What, flags)) return true;
  // The second search started from a moved cursor, so a miss puts back the user's position and
  // selection.
  setTextCursor(kept);
  return false;
}

void TCodeEditor::resizeEvent(QResizeEvent* Event) {
  QPlainTextEdit::resizeEvent(Event);
  const QRect area = contentsRect();
  FMargin->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
}

void TCodeEditor::UpdateMargin(const QRect& Rect, int Dy) {
  if (Dy != 0) {
    FMargin->scroll(0, Dy);
  } else {
    FMargin->update(0, Rect.y(), FMargin->width(), Rect.height());
  }
}

void TCodeEditor::PaintLineNumbers(QPaintEvent* Event) {
  QPainter painter(FMargin);
  painter.fillRect(Event->rect(), palette().color(QPalette::AlternateBase));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int right = FMargin->width() - 4;
  while (block.isValid() && top <= Event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    // Rows above the exposed area are not drawn, but their height still counts towards top.
    if (block.isVisible() && top + height >= Event->rect().top()) {
      painter.drawText(0, top, right, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    }
    top += height;
    block = block.next();
  }
}
