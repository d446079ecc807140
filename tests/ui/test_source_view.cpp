// SPDX-License-Identifier: Apache-2.0
// The result pane's source view: selection with the keys and the mouse, copy,
// full-width characters and tabs, a long text scrolled to its end, the find
// bar and saving.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SourceFindBar.h"
#include "SourceView.h"
#include "SourceViewTestSupport.h"
#include "UiTestSupport.h"

namespace {

using namespace ui_test;

using namespace source_view_test;

// Built on ShownView, so the widget exists before the clipboard is cleared. Clearing it here keeps
// text copied by an earlier test from passing for a copy made in this one.
struct View : ShownView {
  explicit View(const std::string& Text) : ShownView(Text) { QApplication::clipboard()->clear(); }
  // Sends a real Ctrl+C to the widget and reads the clipboard back, so a test that calls this
  // covers the key handling as well as the selected text.
  QString Copied() {
    QTest::keyClick(&Widget, Qt::Key_C, Qt::ControlModifier);
    return QApplication::clipboard()->text();
  }
};

using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// The other tests turn columns into pixels by multiplying with Cell(), which only works while this
// holds: a narrow and a wide Latin letter together take two cells, and two full-width characters
// take four.
TEST(SourceView, TheFontIsFixedPitchWithFullWidthCharactersTwoCellsWide) {
  View view(kText);
  const QFontMetricsF metrics(view.Widget.font());
  EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("iW")), 2 * view.Cell());
  EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("表名")), 4 * view.Cell());
  EXPECT_EQ(view.Widget.LineCount(), 5);
  EXPECT_EQ(view.Widget.toPlainText(), kPlain);
  // Reads the text by property name through Qt's meta-object system. An unknown name would give an
  // invalid variant, whose string is empty, so renaming the property fails here.
  EXPECT_EQ(view.Widget.property("plainText").toString(), kPlain);
}

// Each case plays its key presses from the start of the text and compares the selection twice,
// once as the widget reports it and once as Ctrl+C copies it. Selected holds bare LF line ends
// although the text was set with CR LF.
TEST(SourceView, TheKeysSelectAndCtrlCCopiesWithLfLineEnds) {
  const struct {
    const char* Name;
    Keys Presses;
    QString Selected;
  } cases[] = {
      {"shift right", {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}}, QStringLiteral("SE")},
      {"shift home", {{Qt::Key_End, kNone}, {Qt::Key_Home, kShift}}, QStringLiteral("SELECT a")},
      {"shift end", {{Qt::Key_Down, kNone}, {Qt::Key_End, kShift}}, QStringLiteral("FROM 表名")},
      {"inside full width",
       {{Qt::Key_Down, kNone}, {Qt::Key_End, kNone}, {Qt::Key_Left, kShift}},
       QStringLiteral("名")},
      // Down keeps the caret's x: after two full-width characters it is 9 cells in.
      {"down keeps the column",
       {{Qt::Key_Down, kNone}, {Qt::Key_End, kNone}, {Qt::Key_Down, kNone}, {Qt::Key_Home, kShift}},
       QStringLiteral("WHERE x =")},
      // Over a shorter line and back, the caret keeps its first column.
      {"up and down keep the column",
       {{Qt::Key_Down, kNone},
        {Qt::Key_Down, kNone},
        {Qt::Key_End, kNone},
        {Qt::Key_Up, kNone},
        {Qt::Key_Down, kNone},
        {Qt::Key_Home, kShift}},
       QStringLiteral("WHERE x = 1")},
      {"shift down over line ends",
       {{Qt::Key_Down, kShift}, {Qt::Key_Down, kShift}},
       QStringLiteral("SELECT a\nFROM 表名\n")},
      {"shift up", {{Qt::Key_Down, kNone}, {Qt::Key_Up, kShift}}, QStringLiteral("SELECT a\n")},
      {"ctrl end, shift ctrl home", {{Qt::Key_End, kCtrl}, {Qt::Key_Home, kCtrl | kShift}}, kPlain},
      {"shift page down", {{Qt::Key_PageDown, kShift}}, kPlain},
      {"shift page up", {{Qt::Key_End, kCtrl}, {Qt::Key_PageUp, kShift}}, kPlain},
      {"a move drops the selection",
       {{Qt::Key_End, kShift}, {Qt::Key_Right, kNone}, {Qt::Key_Right, kShift}},
       QStringLiteral("\n")},
      {"ctrl a", {{Qt::Key_Down, kNone}, {Qt::Key_A, kCtrl}}, kPlain},
  };
  View view(kText);
  for (const auto& c : cases) {
    // Setting the text again, even an unchanged one, has to put the caret back at 0. The presses
    // of each case count from there, so the cases do not depend on each other.
    view.Widget.SetText(kText);
    EXPECT_EQ(view.Widget.CaretPosition(), 0) << c.Name;
    // A plain Right with a selection only drops it and leaves the caret at its end. In "a move
    // drops the selection", Shift+End selects "SELECT a", Right stays behind the a, and
    // Shift+Right then takes the line break; had Right also moved on, the result would be the F of
    // the next line.
    for (const auto& [key, modifiers] : c.Presses) QTest::keyClick(&view.Widget, key, modifiers);
    EXPECT_EQ(view.Widget.SelectedText(), c.Selected) << c.Name;
    EXPECT_EQ(view.Copied(), c.Selected) << c.Name;
  }
}

// A click puts the caret at the nearest character boundary; Shift+End then shows where.
TEST(SourceView, AClickPlacesTheCaretByTheWidthsOfFullWidthCharactersAndTabs) {
  const struct {
    const char* Name;
    int Line;
    // The horizontal place is Cells times the cell width plus Pixels. In "FROM 表名" the character 表
    // covers cells 5 to 7 with its middle at 6, so a click at 5.8 lands before it and one at 6.6
    // behind it.
    qreal Cells;
    // Used for the line with the tab, whose width is not counted in cells here: 30 pixels in, the
    // caret still goes before the tab, and at 78 it goes behind it.
    qreal Pixels;
    QString ToLineEnd;
  } cases[] = {
      {"half width", 0, 2.2, 0, QStringLiteral("LECT a")},
      {"left half of a full-width character", 1, 5.8, 0, QStringLiteral("表名")},
      {"right half of a full-width character", 1, 6.6, 0, QStringLiteral("名")},
      {"past the line end", 1, 40, 0, QString()},
      {"before the tab stop", 3, 0, 78, QStringLiteral("b")},
      {"inside the tab", 3, 0, 30, QStringLiteral("\tb")},
      {"below the last line", 9, 3, 0, QString()},
  };
  View view(kText);
  for (const auto& c : cases) {
    QTest::mouseClick(view.Widget.viewport(), Qt::LeftButton, {},
                      view.At(c.Line, c.Cells * view.Cell() + c.Pixels));
    // The case before may have left a selection up to its line end, so this also checks that a
    // plain click drops it. Shift+End below needs that, as it must extend from the new caret.
    EXPECT_FALSE(view.Widget.HasSelection()) << c.Name;
    QTest::keyClick(&view.Widget, Qt::Key_End, kShift);
    EXPECT_EQ(view.Widget.SelectedText(), c.ToLineEnd) << c.Name;
  }
}

TEST(SourceView, TheMouseSelectsByDragShiftClickAndDoubleClick) {
  View view(kText);
  QWidget* area = view.Widget.viewport();
  const qreal cell = view.Cell();

  // Seven cells into the second line is the boundary right behind 表, five cells for "FROM " and
  // two for the full-width character, so the drag ends with that character included.
  QTest::mousePress(area, Qt::LeftButton, {}, view.At(0, 0));
  QTest::mouseMove(area, view.At(1, 7 * cell));
  QTest::mouseRelease(area, Qt::LeftButton, {}, view.At(1, 7 * cell));
  EXPECT_EQ(view.Copied(), QStringLiteral("SELECT a\nFROM 表"));

  QTest::mouseClick(area, Qt::LeftButton, {}, view.At(0, 2 * cell));
  // Shift with a click keeps the anchor of the click before, two cells into the first line, and
  // moves only the caret, here to the fifth cell of the third line, behind "WHERE".
  QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, view.At(2, 5 * cell));
  EXPECT_EQ(view.Copied(), QStringLiteral("LECT a\nFROM 表名\nWHERE"));

  // The double clicks land inside a character, not on a boundary: 8.5 is the middle of the equals
  // sign in "WHERE x = 1". A run of Japanese characters counts as one word, and a symbol is
  // selected without the spaces around it.
  const struct {
    int Line;
    qreal Cells;
    QString Word;
  } words[] = {
      {1, 6, QStringLiteral("表名")},
      {2, 2.5, QStringLiteral("WHERE")},
      {2, 8.5, QStringLiteral("=")},
  };
  for (const auto& w : words) {
    QTest::mouseDClick(area, Qt::LeftButton, {}, view.At(w.Line, w.Cells * cell));
    EXPECT_EQ(view.Copied(), w.Word) << w.Line << " " << w.Cells;
  }
}

TEST(SourceView, ADragPastTheBottomEdgeScrollsTheView) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  View view(text);
  QWidget* area = view.Widget.viewport();
  QTest::mousePress(area, Qt::LeftButton, {}, view.At(0, 0));
  // The pointer goes 5 pixels below the viewport with the button still down. This one move must
  // already scroll, before any waiting.
  QTest::mouseMove(area, QPoint(10, area->height() + 5));
  const int last = view.Widget.LineOf(view.Widget.CaretPosition());
  EXPECT_GT(view.Widget.FirstVisibleLine(), 0);
  EXPECT_EQ(last, view.Widget.FirstVisibleLine() +
                      (area->height() - kMargin) / view.Widget.fontMetrics().lineSpacing() - 1);
  // Held there, the view goes on scrolling and the selection with it.
  const int first = view.Widget.FirstVisibleLine();
  // No further mouse event is sent, so the view has to scroll by itself while qWaitFor runs the
  // event loop. Two more lines show that it repeats and does not just finish one step.
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.Widget.FirstVisibleLine() >= first + 2; }));
  EXPECT_GT(view.Widget.LineOf(view.Widget.CaretPosition()), last);
  QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(10, area->height() + 5));
  // How far the selection reaches depends on timing, so only its beginning is compared. It shows
  // that the anchor stayed at the press while the view scrolled away from it.
  EXPECT_TRUE(view.Copied().startsWith(QStringLiteral("line 0\nline 1\n")));
  // Released, it stops.
  const int stopped = view.Widget.FirstVisibleLine();
  // The wait has to be longer than the pause between two scroll steps, or a view that went on
  // scrolling would not be noticed.
  QTest::qWait(150);
  EXPECT_EQ(view.Widget.FirstVisibleLine(), stopped);
}

// The width comes from the longest line before it was ever shown.
TEST(SourceView, TheHorizontalRangeCoversTheLongestLineAndFollowsTheCaret) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += (i == 200 ? std::string(300, 'x') : "short") + "\r\n";
  View view(text);
  QScrollBar* bar = view.Widget.horizontalScrollBar();
  // A scroll bar's maximum is the content width less the visible part, so the viewport's width is
  // added back before comparing with the 300 cells of the long line.
  EXPECT_GE(bar->maximum() + view.Widget.viewport()->width(), qRound(300 * view.Cell()));
  EXPECT_EQ(bar->value(), 0);
  for (int i = 0; i < 200; ++i) QTest::keyClick(&view.Widget, Qt::Key_Down);
  QTest::keyClick(&view.Widget, Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(&view.Widget, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
}

// Qt offers a key to the focused widget as a shortcut override before it triggers a shortcut. The
// view has to accept that offer, or the actions registered here would take the keys and the widget
// would never see them.
TEST(SourceView, ItsKeysWinOverTheWindowsShortcuts) {
  View view(kText);
  int taken = 0;
  for (const QKeySequence& keys :
       {QKeySequence(QKeySequence::Copy), QKeySequence(QKeySequence::SelectAll),
        QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)}) {
    auto* shortcut = new QAction(&view.Widget);  // owned by the view
    shortcut->setShortcut(keys);
    shortcut->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QAction::triggered, [&taken] { ++taken; });
    // An action's shortcut is live only once the action is added to a widget; being its child is
    // not enough. Without this line the counter would stay at 0 whatever the view did.
    view.Widget.addAction(shortcut);
  }
  QTest::keyClick(&view.Widget, Qt::Key_End, kCtrl);
  QTest::keyClick(&view.Widget, Qt::Key_A, kCtrl);
  // The zero count below is not enough alone, since keys that nobody handled would give it too.
  // The copied text shows that Ctrl+A and Ctrl+C did their work in the view.
  EXPECT_EQ(view.Copied(), kPlain);
  EXPECT_EQ(taken, 0);
}

TEST(SourceView, TheContextMenuCopiesAndSelectsAll) {
  View view(kText);
  std::unique_ptr<QMenu> menu = view.Widget.CreateContextMenu();
  QAction* copy = menu->findChild<QAction*>(QStringLiteral("actCopy"));
  QAction* all = menu->findChild<QAction*>(QStringLiteral("actSelectAll"));
  ASSERT_TRUE(copy && all);
  EXPECT_EQ(copy->text(), QStringLiteral("コピー(&C)"));
  EXPECT_EQ(all->text(), QStringLiteral("すべてを選択"));
  EXPECT_FALSE(copy->isEnabled());
  all->trigger();
  // Whether the copy entry is enabled is looked at in a newly made menu, after the selection
  // changed. The assignment deletes the first menu with its actions, so copy has to be looked up
  // again and all must not be used from here on.
  menu = view.Widget.CreateContextMenu();
  copy = menu->findChild<QAction*>(QStringLiteral("actCopy"));
  EXPECT_TRUE(copy->isEnabled());
  copy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), kPlain);
}

TEST(SourceView, ALongTextScrollsToItsEndAndANewTextShowsFromTheStart) {
  std::string text;
  QString plain;
  for (int i = 0; i < 32000; ++i) {
    const std::string line = "  ,FIELD_" + std::to_string(i) + " -- 項目" + std::to_string(i);
    text += line + "\r\n";
    plain += QString::fromStdString(line) + QLatin1Char('\n');
  }
  View view(text);
  // Every one of the 32000 lines ends in CR LF, and the empty line behind the last one counts as
  // well, which makes 32001 and gives the last line the index 32000.
  EXPECT_EQ(view.Widget.LineCount(), 32001);
  EXPECT_EQ(view.Widget.toPlainText(), plain);

  QTest::keyClick(&view.Widget, Qt::Key_End, kCtrl);
  QScrollBar* bar = view.Widget.verticalScrollBar();
  // The vertical bar counts lines, not pixels, and its maximum is the first line shown when the
  // view is at the end. That is less than the line count by about one page.
  EXPECT_GT(bar->maximum(), 31000);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(view.Widget.LineOf(view.Widget.CaretPosition()), 32000);
  QTest::keyClick(&view.Widget, Qt::Key_Up, kShift);
  EXPECT_EQ(view.Copied(), QStringLiteral("  ,FIELD_31999 -- 項目31999\n"));

  QTest::keyClick(&view.Widget, Qt::Key_A, kCtrl);
  EXPECT_EQ(view.Copied(), plain);

  QTest::keyClick(&view.Widget, Qt::Key_Home, kCtrl);
  EXPECT_EQ(bar->value(), 0);
  const int page =
      (view.Widget.viewport()->height() - kMargin) / view.Widget.fontMetrics().lineSpacing();
  QTest::keyClick(&view.Widget, Qt::Key_PageDown);
  QTest::keyClick(&view.Widget, Qt::Key_PageDown, kShift);
  EXPECT_EQ(bar->value(), 2 * page);
  EXPECT_EQ(view.Widget.LineOf(view.Widget.AnchorPosition()), page);
  EXPECT_EQ(view.Widget.LineOf(view.Widget.CaretPosition()), 2 * page);
  QTest::keyClick(&view.Widget, Qt::Key_PageUp);
  EXPECT_EQ(bar->value(), page);
  EXPECT_EQ(view.Widget.LineOf(view.Widget.CaretPosition()), page);

  // Moves the view away from the left edge first, so that the zero expected after the new text
  // shows a reset. The vertical bar is already off its start, at one page.
  view.Widget.horizontalScrollBar()->setValue(view.Widget.horizontalScrollBar()->maximum());
  view.Widget.SetText(kText);
  EXPECT_EQ(view.Widget.CaretPosition(), 0);
  EXPECT_FALSE(view.Widget.HasSelection());
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(view.Widget.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(view.Widget.toPlainText(), kPlain);
}

// A new text keeps the lines that it shares with the shown one and paints
// the rows that changed: after each text of a run of edits (a letter, lines
// added and removed, a comment opened and closed that colours the lines
// after it, a CR LF parted, bytes that are not UTF-8, the same text, a
// scrolled view, a selection), the view shows what a new view of that text
// shows, on screen as painted and as its lines, lengths and ranges.
TEST(SourceView, ANewTextShowsAsInANewViewAfterEachEdit) {
  App();
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    // Mixes strings, comments, numbers and full-width characters, so that the edits below change
    // colours and widths as well as letters.
    lines.push_back(i % 7 == 3 ? "  ,'text " + std::to_string(i) + "' -- 項目" + std::to_string(i)
                               : "  ,FIELD_" + std::to_string(i) + " = " + std::to_string(i * 3));
  }
  lines[5] = "/* 長い行 " + std::string(60, 'w') + " */";
  const auto join = [](const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& line : Lines) text += line + "\r\n";
    return text;
  };
  struct Step {
    const char* Name;
    std::function<void(std::vector<std::string>&)> Edit;
    // Puts the shown view into a state, scrolled or with a selection, that the new text must not
    // leave traces of. It is empty for the steps that need none.
    std::function<void(TSourceView&)> Before;
  };
  const std::vector<Step> steps = {
      {"a letter on the first line", [](auto& l) { l[0] += "x"; }, {}},
      {"the letter taken back", [](auto& l) { l[0].pop_back(); }, {}},
      {"the same text", [](auto&) {}, {}},
      {"a line added", [](auto& l) { l.insert(l.begin() + 2, "  ,ADDED"); }, {}},
      {"two lines removed", [](auto& l) { l.erase(l.begin() + 8, l.begin() + 10); }, {}},
      {"a comment opened", [](auto& l) { l[1] += " /* open"; }, {}},
      {"a letter inside the comment", [](auto& l) { l[4] += "y"; }, {}},
      {"the comment closed further down", [](auto& l) { l[12] = "*/ " + l[12]; }, {}},
      {"a string opened", [](auto& l) { l[3] = "'" + l[3]; }, {}},
      {"the longest line longer", [](auto& l) { l[5] += " 全角の文字"; }, {}},
      {"the last line", [](auto& l) { l.back() += " -- end"; }, {}},
      {"lines appended",
       [](auto& l) {
         l.push_back("SELECT 1");
         // An empty entry becomes a bare CR LF in the joined text, so that text ends in two line
         // breaks.
         l.push_back("");
       },
       {}},
      {"a CR LF parted", [](auto& l) { l[6] += "\r"; }, {}},
      {"bytes that are not UTF-8", [](auto& l) { l[7] += "\xFF\xC0"; }, {}},
      {"while scrolled", [](auto& l) { l[20] += "z"; },
       [](TSourceView& v) { v.verticalScrollBar()->setValue(5); }},
      {"while scrolled across", [](auto& l) { l[0] += "z"; },
       [](TSourceView& v) { v.horizontalScrollBar()->setValue(30); }},
      {"with a selection", [](auto& l) { l[1] += "s"; }, [](TSourceView& v) { v.Select(3, 40); }},
      {"far down, out of view", [](auto& l) { l[35] += "q"; }, {}},
      {"all lines but one", [](auto& l) { l.resize(1); }, {}},
      {"another text",
       [](auto& l) {
         l = {"UPDATE t SET", "  a = 1", "WHERE b = 'x'"};
       },
       {}},
      {"no text", [](auto& l) { l.clear(); }, {}},
      {"a text again",
       [](auto& l) {
         l = {"SELECT a", "FROM 表名"};
       },
       {}},
  };
  // Both views side by side in one window, so that both paint alike.
  QWidget window;
  window.resize(820, 300);
  TSourceView view(&window);
  view.setGeometry(0, 0, 400, 300);
  view.SetText(join(lines));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Handling one event can post another, such as a repaint after a scroll bar change, so the
  // queues are run several times before anything is compared.
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  };
  for (const Step& step : steps) {
    step.Edit(lines);
    const std::string text = lines.empty() ? std::string() : join(lines);
    if (step.Before) step.Before(view);
    // Lets the state set by Before reach the screen, so the new text meets a view that was really
    // painted that way.
    settle();
    view.SetText(text);
    auto fresh = std::make_unique<TSourceView>(&window);
    fresh->setGeometry(410, 0, 400, 300);
    fresh->SetText(text);
    // A child created after its window was shown stays hidden until it is shown itself.
    fresh->show();
    // The caret is drawn for the widget with the focus. Neither view may have it, or the two
    // pictures would differ by the caret.
    view.clearFocus();
    fresh->clearFocus();
    settle();
    EXPECT_EQ(view.toPlainText(), fresh->toPlainText()) << step.Name;
    // Stops the test on a mismatch, because the loop below asks both views for the same line
    // numbers.
    ASSERT_EQ(view.LineCount(), fresh->LineCount()) << step.Name;
    for (int line = 0; line < view.LineCount(); ++line) {
      EXPECT_EQ(view.LineStart(line), fresh->LineStart(line)) << step.Name << " " << line;
      EXPECT_EQ(view.LineEnd(line), fresh->LineEnd(line)) << step.Name << " " << line;
    }
    EXPECT_EQ(view.CharacterCount(), fresh->CharacterCount()) << step.Name;
    EXPECT_EQ(view.verticalScrollBar()->maximum(), fresh->verticalScrollBar()->maximum())
        << step.Name;
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), fresh->horizontalScrollBar()->maximum())
        << step.Name;
    // Takes what stands on the screen. QWidget::grab would make the views paint themselves anew
    // and so hide a row that the new text should have repainted but did not.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    // Both areas are 400 by 300. The geometries are widget coordinates used as image pixels, which
    // agree at a scale factor of 1.
    EXPECT_EQ(shown.copy(view.geometry()), shown.copy(fresh->geometry())) << step.Name;
  }
}

// Texts that are not what the generator gives still show line by line with
// the right lengths: a byte order mark inside the text, a lone CR, bytes that
// are not UTF-8, and characters past the basic plane.
TEST(SourceView, UnusualTextsKeepTheirLinesAndLengths) {
  const struct {
    const char* Name;
    std::string Text;
    // Each byte that cannot be decoded becomes one U+FFFD, so the three bytes ED A0 80 give three
    // of them. A CR is dropped only directly before an LF: "b\r\r\n" keeps its first CR.
    QString Plain;
  } cases[] = {
      {"byte order marks",
       "\xEF\xBB\xBF"
       "a\r\n\xEF\xBB\xBF"
       "b",
       QStringLiteral("\uFEFFa\n\uFEFFb")},
      {"lone CR", "a\rb\r\r\nc\r", QStringLiteral("a\rb\r\nc\r")},
      {"not UTF-8", "x\xC0\x80y\r\n\xED\xA0\x80z\xFF",
       QStringLiteral("x\uFFFD\uFFFDy\n\uFFFD\uFFFD\uFFFDz\uFFFD")},
      {"past the basic plane", "\xF0\x9F\x98\x80=1\r\n\xF0\xA0\x80\x8B",
       QString::fromUtf8("\xF0\x9F\x98\x80=1\n\xF0\xA0\x80\x8B")},
  };
  View view(kText);
  for (const auto& c : cases) {
    view.Widget.SetText(c.Text);
    EXPECT_EQ(view.Widget.toPlainText(), c.Plain) << c.Name;
    // Characters are counted in UTF-16 units, as QString does. The last case has 2 for the emoji,
    // 2 for "=1", 1 for the line break and 2 for the rare kanji, 7 in all.
    EXPECT_EQ(view.Widget.CharacterCount(), c.Plain.size()) << c.Name;
    EXPECT_EQ(view.Widget.LineCount(), c.Plain.count(QLatin1Char('\n')) + 1) << c.Name;
    // Line by line with the keys gives the same text as the whole.
    QString byLines;
    for (int line = 0; line < view.Widget.LineCount(); ++line) {
      QTest::keyClick(&view.Widget, Qt::Key_End, kShift);
      byLines += view.Widget.SelectedText();
      // The first Right only drops the selection at the line's end, and the second steps over the
      // line break to the next line. Home makes sure that the next Shift+End starts at the line's
      // first character.
      QTest::keyClick(&view.Widget, Qt::Key_Right);
      QTest::keyClick(&view.Widget, Qt::Key_Right);
      if (line + 1 < view.Widget.LineCount()) byLines += QLatin1Char('\n');
      QTest::keyClick(&view.Widget, Qt::Key_Home);
    }
    EXPECT_EQ(byLines, c.Plain) << c.Name;
  }
}

// The find bar: Ctrl+F opens it, typing finds as it goes, Enter and F3 go on,
// Shift goes back, the search goes round the ends, Escape closes it.
TEST(SourceView, TheFindBarFindsNextAndPreviousRoundTheEnds) {
  // The matches for "a" without regard to case are at line and column 0,7, 1,6, 1,12 (the A of
  // AND), 1,16 and 2,6. Columns count characters, not cells, so 表名 takes two.
  const std::string text = "SELECT a FROM t\r\nWHERE a = 1 AND A = 2\r\n-- 表名 a\r\n";
  View view(text);
  TSourceFindBar* bar = view.Widget.FindBar();
  QTest::keyClick(&view.Widget, Qt::Key_F, kCtrl);
  ASSERT_TRUE(bar->isVisible());
  QLineEdit* edit = Find<QLineEdit>(*bar, "edFind");
  QCheckBox* matchCase = Find<QCheckBox>(*bar, "cbMatchCase");
  QLabel* status = Find<QLabel>(*bar, "lbFindStatus");
  ASSERT_TRUE(edit && matchCase && status);
  EXPECT_TRUE(edit->hasFocus());

  // Where each step leaves the selection: line, column, and the status shown.
  auto at = [&] {
    const int caret = view.Widget.CaretPosition();
    const int line = view.Widget.LineOf(caret);
    return std::make_pair(line, view.Widget.AnchorPosition() - view.Widget.LineStart(line));
  };
  QTest::keyClicks(edit, QStringLiteral("a"));
  EXPECT_EQ(at(), std::make_pair(0, 7));
  EXPECT_EQ(view.Widget.SelectedText(), QStringLiteral("a"));
  // The steps continue from each other, beginning at the match found while typing. The status must
  // be empty again after a step that did not go round an end.
  const struct {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    std::pair<int, int> At;
    QString Status;
  } steps[] = {
      {"enter", Qt::Key_Return, kNone, {1, 6}, QString()},
      {"f3", Qt::Key_F3, kNone, {1, 12}, QString()},
      {"enter again", Qt::Key_Return, kNone, {1, 16}, QString()},
      {"into Japanese", Qt::Key_Return, kNone, {2, 6}, QString()},
      {"round the end", Qt::Key_Return, kNone, {0, 7}, QStringLiteral("先頭に戻って検索しました")},
      {"back round the start",
       Qt::Key_F3,
       kShift,
       {2, 6},
       QStringLiteral("末尾に戻って検索しました")},
      {"shift enter", Qt::Key_Return, kShift, {1, 16}, QString()},
  };
  for (const auto& step : steps) {
    QTest::keyClick(edit, step.Key, step.Modifiers);
    EXPECT_EQ(at(), step.At) << step.Name;
    EXPECT_EQ(status->text(), step.Status) << step.Name;
  }

  // Match case skips the capital; the search starts again at the selection.
  QTest::keyClick(&view.Widget, Qt::Key_Home, kCtrl);
  edit->setFocus();
  // Changing the option searches again from the caret, now at the start, and finds 0,7. The two
  // Enters then reach 1,6 and 2,6 and pass over the capitals at 1,12 and 1,16.
  matchCase->click();
  EXPECT_EQ(at(), std::make_pair(0, 7));
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(at(), std::make_pair(2, 6));

  // No match: the selection stays and the bar says so.
  QTest::keyClicks(edit, QStringLiteral("zz"));
  EXPECT_EQ(status->text(), QStringLiteral("見つかりません"));
  EXPECT_EQ(at(), std::make_pair(2, 6));
  EXPECT_EQ(view.Widget.SelectedText(), QStringLiteral("a"));

  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(view.Widget.hasFocus());

  // F3 in the view goes on with the bar's last text; a single-line selection
  // fills the bar when it opens again.
  edit->setText(QStringLiteral("WHERE"));
  // Puts the caret at the start without a selection, so F3 finds the first WHERE without going
  // round the end. The bar is closed at this point, and its text still counts.
  view.Widget.Select(0, 0);
  QTest::keyClick(&view.Widget, Qt::Key_F3);
  EXPECT_EQ(at(), std::make_pair(1, 0));
  view.Widget.Select(0, 6);
  QTest::keyClick(&view.Widget, Qt::Key_F, kCtrl);
  EXPECT_EQ(edit->text(), QStringLiteral("SELECT"));
  // The text taken over is selected in the field, so that typing replaces it instead of adding to
  // it.
  EXPECT_EQ(edit->selectedText(), QStringLiteral("SELECT"));
}

// Saving writes the text as it was generated, CR LF line ends and all, to the
// file chosen in the dialog; a cancel writes nothing, a failure says so.
TEST(SourceView, SavingWritesTheGeneratedTextOrSaysWhyNot) {
  TempFolder folder;
  View view(kText);
  view.Widget.SetSuggestedFileName(QStringLiteral("INSERT.txt"));
  const std::string saved = folder / "out.sql";
  const std::string existing = folder / "existing.txt";
  WriteBytes(existing, "old text");

  DialogScript script;
  const std::string missing = folder / "missing/x.sql";
  const std::string aFolder = folder.Path().string();
  // One answer is used up by each dialog, in this order: Ctrl+S, the cancelled save, the menu's
  // save command, then the two failures. An empty optional stands for a cancel.
  script.FileAnswers = {saved, std::nullopt, existing, missing, aFolder};
  QTest::keyClick(&view.Widget, Qt::Key_S, kCtrl);
  ASSERT_EQ(script.FileRequests.size(), 1u);
  EXPECT_EQ(script.FileRequests[0].DialogName, "dlgSaveSource");
  EXPECT_EQ(script.FileRequests[0].Accept, QFileDialog::AcceptSave);
  EXPECT_EQ(script.FileRequests[0].InitialName, "INSERT.txt");
  EXPECT_EQ(ReadBytes(saved), kText);

  EXPECT_FALSE(view.Widget.SaveWithDialog());  // cancelled
  std::unique_ptr<QMenu> menu = view.Widget.CreateContextMenu();
  Find<QAction>(*menu, "actSave")->trigger();
  // The file held "old text" before, so this shows that a save replaces the whole content.
  EXPECT_EQ(ReadBytes(existing), kText);
  EXPECT_TRUE(script.Messages.empty());

  // The first path lies in a folder that does not exist, and the second is itself a folder, so
  // neither can be written as a file. Each must give exactly one message, which is why the list is
  // cleared at the end of a round.
  for (const std::string& failing : {missing, aFolder}) {
    EXPECT_FALSE(view.Widget.SaveWithDialog()) << failing;
    ASSERT_EQ(script.Messages.size(), 1u) << failing;
    EXPECT_EQ(script.Messages[0].Kind, dialogs::MessageKind::Error);
    EXPECT_NE(script.Messages[0].Text.find("「" + failing + "」に保存できませんでした。"),
              std::string::npos)
        << script.Messages[0].Text;
    script.Messages.clear();
  }
  // Nothing but the two saved files is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"existing.txt", "out.sql"}));

  // The count stays at the five dialogs asked for above: one saved with the key, one cancelled,
  // one saved from the menu and two that failed.
  view.Widget.SetText({});
  EXPECT_FALSE(view.Widget.SaveWithDialog());
  EXPECT_EQ(script.FileRequests.size(), 5u);  // an empty pane asks for no file
}

// The pixel in Area of Image that differs most from the background.
QColor InkIn(const QImage& Image, const QRect& Area, const QColor& Background) {
  QColor ink = Background;
  // Starts below any possible distance, so the first pixel is always taken. Among equal distances
  // the first one found stays.
  int most = -1;
  for (int y = Area.top(); y <= Area.bottom(); ++y) {
    for (int x = Area.left(); x <= Area.right(); ++x) {
      const QColor pixel = Image.pixelColor(x, y);
      const int distance = std::abs(pixel.red() - Background.red()) +
                           std::abs(pixel.green() - Background.green()) +
                           std::abs(pixel.blue() - Background.blue());
      if (distance > most) {
        most = distance;
        ink = pixel;
      }
    }
  }
  return ink;
}

// Leaves room for antialiasing, yet the limit must stay below the distance between the expected
// colours. The closest pair is string and number in the dark palette, 157 and 206 in green, which
// are 49 apart.
bool Near(const QColor& A, const QColor& B) {
  return std::abs(A.red() - B.red()) < 40 && std::abs(A.green() - B.green()) < 40 &&
         std::abs(A.blue() - B.blue()) < 40;
}

// Keywords, strings, numbers and comments are painted in their colours, in a
// light and a dark palette; a comment or string opened on an earlier line
// colours the lines it spans; names stay in the text colour.
TEST(SourceView, SqlIsColouredByKindInTheThemesPalette) {
  // The doubled quote belongs to the string, which therefore runs from column 13 to 19 as one
  // piece. The comment opened on the second line ends on the third, where FROM at column 7 must be
  // a keyword again.
  const std::string text = "SELECT name, 'it''s', 42 -- note\r\n/* one\r\ntwo */ FROM t\r\n";
  const struct {
    const char* Word;
    int Line;
    int Column;
    QColor Light;
    QColor Dark;
  } words[] = {
      {"SELECT", 0, 0, QColor(0, 0, 200), QColor(86, 156, 214)},
      {"name", 0, 7, QColor(0, 0, 0), QColor(255, 255, 255)},
      {"'it''s'", 0, 13, QColor(163, 21, 21), QColor(214, 157, 133)},
      {"42", 0, 22, QColor(9, 134, 88), QColor(181, 206, 168)},
      {"-- note", 0, 25, QColor(0, 128, 0), QColor(106, 170, 85)},
      {"one", 1, 3, QColor(0, 128, 0), QColor(106, 170, 85)},
      {"two", 2, 0, QColor(0, 128, 0), QColor(106, 170, 85)},
      {"FROM", 2, 7, QColor(0, 0, 200), QColor(86, 156, 214)},
  };
  View view(text);
  for (const bool dark : {false, true}) {
    // Only the background and the text colour are changed here. The view has to work out from the
    // palette which set of colours to use.
    QPalette palette = view.Widget.palette();
    palette.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : QColor(255, 255, 255));
    palette.setColor(QPalette::Text, dark ? QColor(255, 255, 255) : QColor(0, 0, 0));
    view.Widget.setPalette(palette);
    view.Widget.SetText(text);
    view.Widget.clearFocus();  // no caret in the picture
    const QImage image = view.Widget.viewport()->grab().toImage();
    for (const auto& w : words) {
      const int from = view.Widget.LineStart(w.Line) + w.Column;
      QRect area = view.Widget.CharacterRect(from);
      // Joins the boxes of the word's first and last character into one that covers the whole
      // word. The byte length serves as the character count because the words are plain ASCII.
      area = area.united(view.Widget.CharacterRect(from + int(std::strlen(w.Word)) - 1));
      const QColor ink = InkIn(image, area, palette.color(QPalette::Base));
      EXPECT_TRUE(Near(ink, dark ? w.Dark : w.Light))
          << w.Word << (dark ? " dark " : " light ") << S(ink.name());
    }
  }
}

}  // namespace
