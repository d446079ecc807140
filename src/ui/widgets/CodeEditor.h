// SPDX-License-Identifier: Apache-2.0
// A plain-text editor for templates: line numbers in a margin, going to a
// line, and finding text.
#pragma once

#include <QPlainTextEdit>

class TCodeEditor : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TCodeEditor(QWidget* Parent = nullptr);

  // Puts the caret at the start of Line (1-based) and shows it.
  void GoToLine(int Line);
  // The next (Backward: previous) match of What from the caret, going round
  // the text once; selects it and gives true, or false when there is none.
  bool FindText(const QString& What, bool Backward);

  int LineNumberWidth() const;

protected:
  void resizeEvent(QResizeEvent* Event) override;

private:
  friend class TLineNumberMargin;
  void PaintLineNumbers(QPaintEvent* Event);
  void UpdateMargin(const QRect& Rect, int Dy);

  QWidget* FMargin = nullptr;  // a child, deleted with the editor
};
