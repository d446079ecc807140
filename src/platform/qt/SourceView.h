// A read-only view of a generated source text: the text is held as one
// buffer with its line starts found once, and only the visible lines are laid
// out and painted, so that a text of tens of thousands of lines shows at once.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QTextLayout;

class TSourceView : public QAbstractScrollArea {
  Q_OBJECT
  Q_PROPERTY(QString plainText READ toPlainText)
public:
  explicit TSourceView(QWidget* Parent = nullptr);
  ~TSourceView() override;

  // Shows a UTF-8 text with CR LF line ends; the caret and the view go to the start.
  void SetText(const std::string& Utf8CrLf);
  // The shown text with LF line ends.
  QString toPlainText() const { return Text; }

  QString SelectedText() const;
  bool HasSelection() const { return Anchor != Caret; }
  int CaretPosition() const { return Caret; }
  int AnchorPosition() const { return Anchor; }
  int LineCount() const { return static_cast<int>(LineStarts.size()); }
  int FirstVisibleLine() const;
  int LineOf(int Position) const;

  void SelectAll();
  void Copy() const;
  // The context menu's commands, owned by the caller.
  std::unique_ptr<QMenu> CreateContextMenu();

protected:
  bool event(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void timerEvent(QTimerEvent* Event) override;
  void scrollContentsBy(int Dx, int Dy) override;

private:
  int LineStart(int Line) const { return LineStarts[static_cast<size_t>(Line)]; }
  int LineEnd(int Line) const;
  int LineHeight() const;
  int VisibleLines() const;
  QTextLayout& Layout(int Line) const;
  // The nearest character boundary, or the character under the point.
  int PositionAt(const QPoint& Point, bool OnCharacter = false) const;
  int XOf(int Position) const;
  void MoveCaret(int Position, bool Extend);
  void EnsureCaretVisible();
  void UpdateScrollBars();
  void ForgetLayouts();

  QString Text;                 // LF line ends
  std::vector<int> LineStarts;  // offset of each line's first character
  int LongestLine = 0;          // the line with the most characters, for the width
  int Anchor = 0;
  int Caret = 0;
  int WantedX = -1;  // the caret's column in pixels kept across up/down moves
  int ContentWidth = 0;
  bool Dragging = false;
  QPoint DragPoint;
  QBasicTimer AutoScroll;
  mutable std::map<int, std::unique_ptr<QTextLayout>> Layouts;  // visible lines only
};
