// SPDX-License-Identifier: Apache-2.0
// A read-only view of a generated source text: the text is held as one UTF-8
// buffer with its line starts found once, and only the visible lines are laid
// out and painted, so that a text of tens of thousands of lines shows at once.
//
// Positions are offsets in the text as toPlainText() gives it: UTF-16 code
// units, one LF per line end.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SqlTokenizer.h"

class QMenu;
class QTextLayout;
class TSourceFindBar;

class TSourceView : public QAbstractScrollArea {
  Q_OBJECT
  Q_PROPERTY(QString plainText READ toPlainText)
public:
  explicit TSourceView(QWidget* Parent = nullptr);
  ~TSourceView() override;

  // Shows a UTF-8 text with CR LF line ends; the caret and the view go to the start.
  void SetText(const std::string& Utf8CrLf);
  // The shown text with LF line ends.
  QString toPlainText() const { return TextRange(0, CharacterCount()); }
  // The shown text as it was given, CR LF line ends and all.
  const std::string& Utf8Text() const { return Bytes; }

  int CharacterCount() const { return PlainSize; }
  QString TextRange(int From, int To) const;
  QString SelectedText() const;
  bool HasSelection() const { return Anchor != Caret; }
  int CaretPosition() const { return Caret; }
  int AnchorPosition() const { return Anchor; }
  int LineCount() const { return static_cast<int>(LineStarts.size()); }
  int FirstVisibleLine() const;
  int LineOf(int Position) const;
  int LineStart(int Line) const { return LineStarts[static_cast<size_t>(Line)]; }
  // The position after the line's last character, before its line end.
  int LineEnd(int Line) const;
  // The rectangle of the character at Position, in viewport coordinates.
  QRect CharacterRect(int Position) const;
  // The nearest character boundary to a viewport point, or the character under it.
  int PositionAt(const QPoint& Point, bool OnCharacter = false) const;

  // Selects from Anchor to Caret (the caret's end is the one kept in view).
  void Select(int Anchor, int Caret);
  void SelectAll();
  void Copy() const;

  // Finds the next (or previous) match of What after (before) the selection,
  // going round the text's end, and selects it. From the selection's start
  // when Again is false, so that a longer search text can stay on its match.
  // Keeps the selection when the text has no match.
  enum class FindFrom { AfterSelection, BeforeSelection, SelectionStart };
  enum class FindResult { NotFound, Found, FoundPastEnd };
  FindResult Find(const QString& What, bool MatchCase, FindFrom From);
  // The matches shown highlighted; an empty text shows none.
  void SetHighlight(const QString& What, bool MatchCase);
  // Opens the find bar over the view with the focus in its text box.
  void OpenFindBar();
  TSourceFindBar* FindBar() const { return Bar.get(); }

  // The name the save dialog offers.
  void SetSuggestedFileName(const QString& Name) { SuggestedName = Name; }
  // Asks for a file and its line ends and saves the shown text to it as
  // generated, or with LF line ends. Gives false when the user cancels or the
  // save fails (the failure is reported).
  bool SaveWithDialog();

  // What the save dialog of every source view starts from: the folder of the
  // last save (when empty or gone, the user's documents folder, else the home
  // folder) and whether it wrote LF line ends instead of CR LF. A save sets it.
  struct SaveChoice {
    QString Folder;
    bool Lf = false;
  };
  static SaveChoice& LastSave();

  // The context menu's commands, owned by the caller.
  std::unique_ptr<QMenu> CreateContextMenu();

signals:
  void TextChanged();
  void SelectionChanged();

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
  void FindLines();
  // What SetText replaces, and what the new text keeps of it.
  struct TShownText {
    std::string Bytes;
    std::vector<int> LineStarts;
    std::vector<int> ByteStarts;
    int PlainSize = 0;
    std::vector<sqltokens::LineState> LineStates;
    std::map<int, std::unique_ptr<QTextLayout>> Layouts;
  };
  struct TKeptLines {
    int Top = 0;         // lines [0, Top) are as they were
    int ChangedTo = -1;  // the last changed line, or -1: the lines after it moved or may look other
  };
  TKeptLines FollowLines(TShownText& Old);
  bool ScanLines(int StopAt);
  void FindLongestLine();
  int ByteStart(int Line) const { return ByteStarts[static_cast<size_t>(Line)]; }
  int ByteEnd(int Line) const;
  QString LineText(int Line) const;
  int LineHeight() const;
  int VisibleLines() const;
  QTextLayout& Layout(int Line) const;
  // What the lines before Line leave open at its start, for its colours.
  sqltokens::LineState StateAt(int Line) const;
  int XOf(int Position) const;
  void MoveCaret(int Position, bool Extend);
  void SelectionMoved();
  void EnsureCaretVisible();
  void UpdateScrollBars();
  void ForgetLayouts();
  void PlaceFindBar();

  std::string Bytes;            // UTF-8, line ends as given
  std::vector<int> LineStarts;  // each line's first position
  std::vector<int> ByteStarts;  // each line's first byte in Bytes
  int PlainSize = 0;
  int LongestLine = 0;  // the line with the most characters, for the width
  int Anchor = 0;
  int Caret = 0;
  int WantedX = -1;  // the caret's column in pixels kept across up/down moves
  int ContentWidth = 0;
  QString LongestText;    // the text of the longest line whose width was last measured,
  int LongestWidth = -1;  // and its width
  bool Dragging = false;
  QPoint DragPoint;
  QBasicTimer AutoScroll;
  QString SuggestedName;
  QString HighlightText;
  Qt::CaseSensitivity HighlightCase = Qt::CaseInsensitive;
  std::unique_ptr<TSourceFindBar> Bar;
  mutable std::map<int, std::unique_ptr<QTextLayout>> Layouts;  // visible lines only
  mutable std::vector<sqltokens::LineState> LineStates;         // of the lines walked so far
};
