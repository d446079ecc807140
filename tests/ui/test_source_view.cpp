// The result pane's source view: selection with the keys and the mouse, copy,
// full-width characters and tabs, and a long text scrolled to its end.
#include <QAction>
#include <QClipboard>
#include <QFontMetricsF>
#include <QMenu>
#include <QScrollBar>

#include <string>
#include <utility>
#include <vector>

#include "SourceView.h"
#include "UiTestSupport.h"

namespace {

using namespace ui_test;

// Lines 0-4: the last one is the empty line after the final line end.
const std::string kText = "SELECT a\r\nFROM 表名\r\nWHERE x = 1\r\n\tb\r\n";
const QString kPlain = QStringLiteral("SELECT a\nFROM 表名\nWHERE x = 1\n\tb\n");
constexpr int kMargin = 4;

struct View {
  TSourceView Widget;
  View(const std::string& Text) {
    App();
    Widget.resize(400, 300);
    Widget.SetText(Text);
    Widget.show();
    Widget.activateWindow();
    Widget.setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Widget));
    QApplication::clipboard()->clear();
  }
  // Half-width character cells of the fixed-pitch font.
  qreal Cell() const {
    return QFontMetricsF(Widget.font()).horizontalAdvance(QString(10, QLatin1Char('M'))) / 10;
  }
  QPoint At(int Line, qreal X) const {
    const int height = Widget.fontMetrics().lineSpacing();
    const int row = Line - Widget.FirstVisibleLine();
    return QPoint(kMargin + qRound(X), kMargin + row * height + height / 2);
  }
  QString Copied() {
    QTest::keyClick(&Widget, Qt::Key_C, Qt::ControlModifier);
    return QApplication::clipboard()->text();
  }
};

using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

TEST(SourceView, TheFontIsFixedPitchWithFullWidthCharactersTwoCellsWide) {
  View view(kText);
  const QFontMetricsF metrics(view.Widget.font());
  EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("iW")), 2 * view.Cell());
  EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("表名")), 4 * view.Cell());
  EXPECT_EQ(view.Widget.LineCount(), 5);
  EXPECT_EQ(view.Widget.toPlainText(), kPlain);
  EXPECT_EQ(view.Widget.property("plainText").toString(), kPlain);
}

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
    view.Widget.SetText(kText);
    EXPECT_EQ(view.Widget.CaretPosition(), 0) << c.Name;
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
    qreal Cells;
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
    EXPECT_FALSE(view.Widget.HasSelection()) << c.Name;
    QTest::keyClick(&view.Widget, Qt::Key_End, kShift);
    EXPECT_EQ(view.Widget.SelectedText(), c.ToLineEnd) << c.Name;
  }
}

TEST(SourceView, TheMouseSelectsByDragShiftClickAndDoubleClick) {
  View view(kText);
  QWidget* area = view.Widget.viewport();
  const qreal cell = view.Cell();

  QTest::mousePress(area, Qt::LeftButton, {}, view.At(0, 0));
  QTest::mouseMove(area, view.At(1, 7 * cell));
  QTest::mouseRelease(area, Qt::LeftButton, {}, view.At(1, 7 * cell));
  EXPECT_EQ(view.Copied(), QStringLiteral("SELECT a\nFROM 表"));

  QTest::mouseClick(area, Qt::LeftButton, {}, view.At(0, 2 * cell));
  QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, view.At(2, 5 * cell));
  EXPECT_EQ(view.Copied(), QStringLiteral("LECT a\nFROM 表名\nWHERE"));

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
  QTest::mouseMove(area, QPoint(10, area->height() + 5));
  const int last = view.Widget.LineOf(view.Widget.CaretPosition());
  EXPECT_GT(view.Widget.FirstVisibleLine(), 0);
  EXPECT_EQ(last, view.Widget.FirstVisibleLine() +
                      (area->height() - kMargin) / view.Widget.fontMetrics().lineSpacing() - 1);
  QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(10, area->height() + 5));
  EXPECT_TRUE(view.Copied().startsWith(QStringLiteral("line 0\nline 1\n")));
}

// The width comes from the longest line before it was ever shown.
TEST(SourceView, TheHorizontalRangeCoversTheLongestLineAndFollowsTheCaret) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += (i == 200 ? std::string(300, 'x') : "short") + "\r\n";
  View view(text);
  QScrollBar* bar = view.Widget.horizontalScrollBar();
  EXPECT_GE(bar->maximum() + view.Widget.viewport()->width(), qRound(300 * view.Cell()));
  EXPECT_EQ(bar->value(), 0);
  for (int i = 0; i < 200; ++i) QTest::keyClick(&view.Widget, Qt::Key_Down);
  QTest::keyClick(&view.Widget, Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(&view.Widget, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
}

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
    view.Widget.addAction(shortcut);
  }
  QTest::keyClick(&view.Widget, Qt::Key_End, kCtrl);
  QTest::keyClick(&view.Widget, Qt::Key_A, kCtrl);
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
  EXPECT_EQ(view.Widget.LineCount(), 32001);
  EXPECT_EQ(view.Widget.toPlainText(), plain);

  QTest::keyClick(&view.Widget, Qt::Key_End, kCtrl);
  QScrollBar* bar = view.Widget.verticalScrollBar();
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

  view.Widget.horizontalScrollBar()->setValue(view.Widget.horizontalScrollBar()->maximum());
  view.Widget.SetText(kText);
  EXPECT_EQ(view.Widget.CaretPosition(), 0);
  EXPECT_FALSE(view.Widget.HasSelection());
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(view.Widget.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(view.Widget.toPlainText(), kPlain);
}

}  // namespace
