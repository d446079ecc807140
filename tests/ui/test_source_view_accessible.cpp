// SPDX-License-Identifier: Apache-2.0
// What a screen reader gets from the result pane's source view: its role and
// states, the text with LF line ends, the caret and selection as the keys and
// the reader move them, characters, words and lines around an offset, and
// character rectangles on the screen.
#include <QAccessible>
#include <QFontMetricsF>
#include <QScrollBar>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "SourceView.h"
#include "SourceViewAccessible.h"
#include "SourceViewTestSupport.h"
#include "UiTestSupport.h"

#ifdef SORVANE_QPA_ACCESSIBILITY
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#endif

namespace {

using namespace ui_test;

using namespace source_view_test;

// Drives a shown source view two ways, by key clicks and widget calls on one side and through its
// QAccessibleTextInterface on the other, and checks that both report the same state. View is the
// fixture: it readies the application, shows the widget and fetches the interface from Qt. Offsets
// count UTF-16 units of the text with LF line ends, so a line end takes one place. Boundary
// searches are compared with WholeText, which runs Qt's default rules over the same content. Where
// Qt's platform headers are there, ScreenReader records the events that each action raises, and
// its cases run in order because they build on one another.
struct Installed {
  Installed() {
    App();
    InstallSourceViewAccessibility();
  }
};

// Bases are constructed in the order listed, so Installed has finished before ShownView makes its
// widget. Swapping them would build the widget before App() and the accessibility install have
// run.
struct View : Installed, ShownView {
  explicit View(const std::string& Text) : ShownView(Text) {}
  // Qt keeps the interface it returns in its own cache and owns it, so callers must not delete it.
  QAccessibleInterface* Accessible() { return QAccessible::queryAccessibleInterface(&Widget); }
  QAccessibleTextInterface& Text() {
    QAccessibleInterface* accessible = Accessible();
    EXPECT_TRUE(accessible && accessible->textInterface());
    return *accessible->textInterface();
  }
  QPoint Global(int X, int Y) const { return Widget.viewport()->mapToGlobal(QPoint(X, Y)); }
  QPoint OnLine(int Line, int X) const {
    const int height = Widget.fontMetrics().lineSpacing();
    return Global(X, kMargin + (Line - Widget.FirstVisibleLine()) * height + height / 2);
  }
};

// A text on its own with Qt's default rules for characters, words, sentences
// and lines: what a screen reader gets from a plain Qt text of the same content.
class WholeText final : public QAccessibleTextInterface {
public:
  explicit WholeText(QString Text) : Whole(std::move(Text)) {}
  // Qt's default boundary functions read their text through this method and characterCount, so
  // these two alone decide what they find. End is exclusive, hence the length End - Start.
  QString text(int Start, int End) const override { return Whole.mid(Start, End - Start); }
  int characterCount() const override { return static_cast<int>(Whole.size()); }
  // From here on the overrides exist because the base class declares them pure virtual. They hold
  // no state: no selection, the caret at 0, no rectangles.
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
  QString attributes(int, int*, int*) const override { return {}; }

private:
  QString Whole;
};

// One answer of a boundary search. Equality takes in the offsets as well as the text, so the right
// word reported at the wrong place still fails.
struct Found {
  QString Text;
  int Start;
  int End;
  bool operator==(const Found& Other) const {
    return Text == Other.Text && Start == Other.Start && End == Other.End;
  }
};

// Lets a failed EXPECT_EQ print the text and its range instead of raw bytes.
std::ostream& operator<<(std::ostream& Out, const Found& F) {
  return Out << '"' << F.Text.toStdString() << "\" " << F.Start << '-' << F.End;
}

// Failure messages print the side as a number: 0 is before, 1 at, 2 after.
enum Side { kBefore, kAt, kAfter };

// Asks for the item on one side of an offset. QtDefault chooses between the object's own override
// and the base class's implementation.
Found Around(const QAccessibleTextInterface& Text, Side Where, int Offset,
             QAccessible::TextBoundaryType Type, bool QtDefault = false) {
  // The offsets start at -7 because -1 is a real answer meaning nothing found. A call that leaves
  // them unwritten therefore shows up as -7.
  Found f{{}, -7, -7};
  switch (Where) {
    case kBefore:
      // The qualified name switches off virtual dispatch for this one call, so Qt's own search
      // runs. Inside it, text and characterCount are still dispatched to the object passed in.
      f.Text = QtDefault
                   ? Text.QAccessibleTextInterface::textBeforeOffset(Offset, Type, &f.Start, &f.End)
                   : Text.textBeforeOffset(Offset, Type, &f.Start, &f.End);
      break;
    case kAt:
      f.Text = QtDefault
                   ? Text.QAccessibleTextInterface::textAtOffset(Offset, Type, &f.Start, &f.End)
                   : Text.textAtOffset(Offset, Type, &f.Start, &f.End);
      break;
    case kAfter:
      f.Text = QtDefault
                   ? Text.QAccessibleTextInterface::textAfterOffset(Offset, Type, &f.Start, &f.End)
                   : Text.textAfterOffset(Offset, Type, &f.Start, &f.End);
      break;
  }
  return f;
}

using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

TEST(SourceViewAccessible, IsAReadOnlyMultiLineTextWithLfLineEnds) {
  View view(kText);
  QAccessibleInterface* accessible = view.Accessible();
  ASSERT_TRUE(accessible && accessible->textInterface());
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  const QAccessible::State state = accessible->state();
  EXPECT_TRUE(state.readOnly);
  EXPECT_TRUE(state.multiLine);
  EXPECT_TRUE(state.selectableText);
  EXPECT_TRUE(state.focusable);
  EXPECT_TRUE(state.focused);
  EXPECT_FALSE(state.editable);
  // Without this interface a reader has no editing calls to make, which must agree with the
  // readOnly state above.
  EXPECT_EQ(accessible->editableTextInterface(), nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Value), kPlain);

  QAccessibleTextInterface& text = view.Text();
  EXPECT_EQ(text.characterCount(), kPlain.size());
  // End is exclusive and a line end counts as one character: "a" is at 7, its line end at 8 and
  // FROM at 9 to 12, so 7 to 13 spans two lines. An empty range at the very end, 32 to 32, is
  // valid and gives an empty string.
  const struct {
    int Start;
    int End;
    QString Text;
  } ranges[] = {
      {0, 32, kPlain},
      {0, 6, QStringLiteral("SELECT")},
      {7, 13, QStringLiteral("a\nFROM")},
      {14, 16, QStringLiteral("表名")},
      {27, 31, QStringLiteral("1\n\tb")},
      {31, 32, QStringLiteral("\n")},
      {32, 32, QString()},
  };
  for (const auto& r : ranges) EXPECT_EQ(text.text(r.Start, r.End), r.Text) << r.Start;
}

TEST(SourceViewAccessible, TheCaretAndSelectionFollowTheKeys) {
  // Start and End are in text order whichever way the selection was made, and Cursor tells which
  // end the caret is on. For the full-width case, Down goes to 9, End to 16 and Shift+Left to 15,
  // giving 15 to 16 with the caret at 15.
  const struct {
    const char* Name;
    Keys Presses;
    int Start;
    int End;
    int Cursor;
  } cases[] = {
      {"no selection", {{Qt::Key_Right, kNone}, {Qt::Key_Right, kNone}}, 0, 0, 2},
      {"shift right", {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}}, 0, 2, 2},
      {"shift end on the Japanese line", {{Qt::Key_Down, kNone}, {Qt::Key_End, kShift}}, 9, 16, 16},
      {"shift left over a full-width character",
       {{Qt::Key_Down, kNone}, {Qt::Key_End, kNone}, {Qt::Key_Left, kShift}},
       15,
       16,
       15},
      {"shift up keeps the anchor at the end",
       {{Qt::Key_Down, kNone}, {Qt::Key_Down, kNone}, {Qt::Key_Up, kShift}},
       9,
       17,
       9},
      {"shift home after the tab",
       {{Qt::Key_Down, kNone},
        {Qt::Key_Down, kNone},
        {Qt::Key_Down, kNone},
        {Qt::Key_End, kNone},
        {Qt::Key_Home, kShift}},
       29,
       31,
       29},
  };
  View view(kText);
  for (const auto& c : cases) {
    // Setting the text anew puts the caret back at 0 with nothing selected, so the presses of one
    // case do not carry over into the next.
    view.Widget.SetText(kText);
    for (const auto& [key, modifiers] : c.Presses) QTest::keyClick(&view.Widget, key, modifiers);
    QAccessibleTextInterface& text = view.Text();
    EXPECT_EQ(text.cursorPosition(), c.Cursor) << c.Name;
    // A caret without a selection counts as no selection, and its range then reads 0 to 0, not the
    // caret's place: after two Right presses the cursor is 2 but the range stays 0, 0.
    EXPECT_EQ(text.selectionCount(), c.Start == c.End ? 0 : 1) << c.Name;
    int start = -1, end = -1;
    text.selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.Start, c.End)) << c.Name;
    // There is at most one selection, at index 0. Asking for index 1 must overwrite both values
    // with 0, since they still hold the range read just before.
    text.selection(1, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 0)) << c.Name;
  }
}

TEST(SourceViewAccessible, TheReaderMovesTheViewsCaretAndSelection) {
  using Action = std::function<void(QAccessibleTextInterface&)>;
  // Anchor and Caret keep their direction: setSelection(0, 15, 9) leaves the anchor at 15 and the
  // caret at 9, while the selected text is the same as for 9 to 15. An end past the text is cut to
  // its length, so 100 becomes 32.
  const struct {
    const char* Name;
    Action Act;
    int Anchor;
    int Caret;
    QString Selected;
  } cases[] = {
      {"set selection", [](auto& T) { T.setSelection(0, 9, 15); }, 9, 15,
       QStringLiteral("FROM 表")},
      {"set selection backwards", [](auto& T) { T.setSelection(0, 15, 9); }, 15, 9,
       QStringLiteral("FROM 表")},
      {"add selection replaces it", [](auto& T) { T.addSelection(17, 22); }, 17, 22,
       QStringLiteral("WHERE")},
      {"past the end", [](auto& T) { T.setSelection(0, 29, 100); }, 29, 32,
       QStringLiteral("\tb\n")},
      {"a second selection is not there", [](auto& T) { T.setSelection(1, 0, 5); }, 3, 6,
       QStringLiteral("ECT")},
      {"remove keeps the caret", [](auto& T) { T.removeSelection(0); }, 6, 6, QString()},
      {"remove another does nothing", [](auto& T) { T.removeSelection(1); }, 3, 6,
       QStringLiteral("ECT")},
      {"cursor position", [](auto& T) { T.setCursorPosition(20); }, 20, 20, QString()},
  };
  View view(kText);
  for (const auto& c : cases) {
    // A known selection, "ECT" with the caret at 6, comes before each action. It shows whether a
    // call with index 1 really left things alone, and that removing the selection keeps the caret
    // at 6 instead of going to the anchor at 3.
    view.Widget.Select(3, 6);
    c.Act(view.Text());
    EXPECT_EQ(view.Widget.AnchorPosition(), c.Anchor) << c.Name;
    EXPECT_EQ(view.Widget.CaretPosition(), c.Caret) << c.Name;
    EXPECT_EQ(view.Widget.SelectedText(), c.Selected) << c.Name;
    EXPECT_EQ(view.Text().cursorPosition(), c.Caret) << c.Name;
  }
}

TEST(SourceViewAccessible, LinesAroundAnOffsetEndWithTheirLineEnd) {
  // With their line ends the lines are 9, 8, 12 and 3 long, so they start at 0, 9, 17 and 29. The
  // last line end leaves an empty fifth line at 32.
  const QString line0 = QStringLiteral("SELECT a\n"), line1 = QStringLiteral("FROM 表名\n"),
                line2 = QStringLiteral("WHERE x = 1\n"), line3 = QStringLiteral("\tb\n");
  const struct {
    int Offset;
    Side Where;
    Found Expected;
  } cases[] = {
      {0, kAt, {line0, 0, 9}},           {8, kAt, {line0, 0, 9}},  // on the line end
      {9, kAt, {line1, 9, 17}},          {15, kAt, {line1, 9, 17}},
      {30, kAt, {line3, 29, 32}},        {32, kAt, {QString(), 32, 32}},  // the empty last line
      {-1, kAt, {QString(), 32, 32}},  // -1 stands for the text's length
      {33, kAt, {QString(), -1, -1}},    {15, kBefore, {line0, 0, 9}},
      {9, kBefore, {line0, 0, 9}},       {3, kBefore, {QString(), -1, -1}},
      {15, kAfter, {line2, 17, 29}},     {16, kAfter, {line2, 17, 29}},
      {29, kAfter, {QString(), 32, 32}},
  };
  View view(kText);
  for (const auto& c : cases) {
    EXPECT_EQ(Around(view.Text(), c.Where, c.Offset, QAccessible::LineBoundary), c.Expected)
        << c.Offset << " side " << c.Where;
  }
}

// Characters, words, sentences and lines around every offset are what Qt's
// own rules give over the whole text, though the view hands them only the
// lines around the offset: texts whose items reach past those lines are here.
// Where Qt's own search never comes back, the view answers: the word at the
// start of a text that starts with no word runs to the first word, and no
// word or sentence starts at the end.
TEST(SourceViewAccessible, ItemsAroundEveryOffsetAreWhatQtFindsInTheWholeText) {
  std::string blankRun = "x\r\n";
  // The 40 blank lines alternate between two spaces and nothing, 3 and 1 characters with their
  // line ends. They add 80 to the 2 of the first line, so y stands at 82, and a search from x has
  // to look far past the neighbouring lines to reach it.
  for (int i = 0; i < 40; ++i) blankRun += i % 2 ? "\r\n" : "  \r\n";
  blankRun += "y z";
  const struct {
    const char* Name;
    std::string Text;
    QString Start;  // the word at offset 0 when no word starts there
  } texts[] = {
      {"query", kText, {}},
      {"blank lines and sentences",
       "\r\n\r\n  SELECT a.b, c\r\n\r\n\r\n  FROM t -- 表名です。次の文。\r\n"
       "\tWHERE x = 'y. z' AND y = 1.5\r\n",
       QStringLiteral("\n\n  ")},
      {"one line without a line end", "one line, no end.", {}},
      {"only line ends", "\r\n\r\n\r\n", QStringLiteral("\n\n\n")},
      {"blank lines between two words", blankRun, {}},
      {"a tab first", "\tb = 1", QStringLiteral("\t")},
      {"empty", "", {}},
  };
  const QAccessible::TextBoundaryType types[] = {
      QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
      QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary,
  };
  View view(kText);
  for (const auto& t : texts) {
    view.Widget.SetText(t.Text);
    // The reference takes its content from the widget after SetText, so both sides count the same
    // offsets.
    const WholeText whole(view.Widget.toPlainText());
    QAccessibleTextInterface& text = view.Text();
    const int count = text.characterCount();
    for (const auto type : types) {
      for (const Side where : {kBefore, kAt, kAfter}) {
        // The range goes one step beyond both ends: -1, which stands for the length, and count +
        // 1, which is outside the text. For the empty text that still tries -1, 0 and 1.
        for (int offset = -1; offset <= count + 1; ++offset) {
          const bool word = type == QAccessible::WordBoundary;
          // An empty text is left out here and compared with Qt's answer like any other offset.
          const bool end = count > 0 && where == kAt && (offset == -1 || offset == count) &&
                           (word || type == QAccessible::SentenceBoundary);
          // Applies to texts that name a Start. In "\tb = 1" the first word starts at 1, so the
          // word at 0 is the tab, from 0 to 1.
          const bool start = where == kAt && word && offset == 0 && !t.Start.isEmpty();
          // The conditional matters: Around over the whole text runs in the last branch alone.
          // Computing Qt's answer first and replacing it afterwards would hang at the offsets
          // where its search never comes back.
          const Found expected = end     ? Found{QString(), count, count}
                                 : start ? Found{t.Start, 0, static_cast<int>(t.Start.size())}
                                         : Around(whole, where, offset, type, true);
          EXPECT_EQ(Around(text, where, offset, type), expected)
              << t.Name << ": type " << type << ", side " << where << ", offset " << offset;
        }
      }
    }
  }
}

TEST(SourceViewAccessible, CharacterRectanglesAndOffsetsAtPointsAgree) {
  View view(kText);
  QAccessibleTextInterface& text = view.Text();
  // The viewport's area in screen coordinates, the system in which the accessible rectangles are
  // given.
  const QRect screen(view.Global(0, 0), view.Widget.viewport()->size());
  // Line ends are part of this loop, so they too need a rectangle whose centre leads back to their
  // own offset.
  for (int offset = 0; offset < text.characterCount(); ++offset) {
    const QRect rect = text.characterRect(offset);
    const QRect local = view.Widget.CharacterRect(offset);
    EXPECT_EQ(rect, QRect(view.Global(local.x(), local.y()), local.size())) << offset;
    EXPECT_TRUE(screen.contains(rect)) << offset;
    EXPECT_EQ(text.offsetAtPoint(rect.center()), offset) << offset;
  }
  // Here -1 does not stand for the text's length as it does in the boundary searches. It and the
  // offset just past the last character both give a null rectangle.
  EXPECT_EQ(text.characterRect(-1), QRect());
  EXPECT_EQ(text.characterRect(text.characterCount()), QRect());
  // A full-width character is two cells wide, a tab reaches its stop.
  EXPECT_NEAR(text.characterRect(14).width(), 2 * view.Cell(), 1.0);
  // QRect holds whole pixels, so cell widths are compared with a tolerance of one.
  EXPECT_NEAR(text.characterRect(9).width(), view.Cell(), 1.0);
  EXPECT_NEAR(text.characterRect(29).right() + 1 - screen.left(), kMargin + 80, 1.0);

  const struct {
    const char* Name;
    QPoint At;
  } misses[] = {
      {"the margin", view.Global(1, 1)},
      {"past a line's end", view.OnLine(0, 300)},
      {"the empty last line", view.OnLine(4, kMargin + 1)},
      {"below the last line", view.OnLine(7, kMargin + 1)},
      {"outside the view", view.Global(-20, 20)},
  };
  for (const auto& m : misses) EXPECT_EQ(text.offsetAtPoint(m.At), -1) << m.Name;
}

TEST(SourceViewAccessible, ScrollingToASubstringSelectsItAndShowsIt) {
  std::string lines;
  for (int i = 0; i < 200; ++i) {
    lines += (i == 100 ? std::string(300, 'x') + "END" : "line " + std::to_string(i)) + "\r\n";
  }
  View view(lines);
  QAccessibleTextInterface& text = view.Text();
  const QRect screen(view.Global(0, 0), view.Widget.viewport()->size());
  auto at = [&](int Line, int Column) { return view.Widget.LineStart(Line) + Column; };
  // The order of the cases counts, because the view is not reset between them. Each starts from
  // where the one before left the scroll position, which is how the ways back up and back to the
  // left get tested.
  const struct {
    const char* Name;
    int Start;
    int End;
    bool EndShows;
  } cases[] = {
      {"down the text", at(150, 5), at(150, 8), true},
      {"back up", at(3, 0), at(4, 4), true},
      {"far right on a long line", at(100, 300), at(100, 303), true},
      {"back to the left", at(101, 0), at(101, 4), true},
      {"taller than the view", at(20, 0), at(180, 3), false},
  };
  for (const auto& c : cases) {
    text.scrollToSubstring(c.Start, c.End);
    int start = -1, end = -1;
    text.selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.Start, c.End)) << c.Name;
    // The caret goes to the start of the substring, not to its end as a selection made forwards
    // would leave it.
    EXPECT_EQ(text.cursorPosition(), c.Start) << c.Name;
    EXPECT_TRUE(screen.contains(text.characterRect(c.Start))) << c.Name;
    // End is exclusive, so the last character is at End - 1. When the range is taller than the
    // view, the start wins and the end stays out of sight.
    EXPECT_EQ(screen.contains(text.characterRect(c.End - 1)), c.EndShows) << c.Name;
    EXPECT_EQ(text.offsetAtPoint(text.characterRect(c.Start).center()), c.Start) << c.Name;
  }
}

TEST(SourceViewAccessible, TheAttributesAreTheViewsFontOverTheWholeText) {
  View view(kText);
  QAccessibleTextInterface& text = view.Text();
  const QFont font = view.Widget.font();
  // QFont::pointSize() is -1 for a font sized in pixels, and the size attribute is then left out
  // altogether.
  const QString expected =
      QStringLiteral("font-family:\"%1\";").arg(font.family()) +
      (font.pointSize() > 0 ? QStringLiteral("font-size:%1pt;").arg(font.pointSize()) : QString()) +
      QStringLiteral("font-style:normal;font-weight:normal;");
  // The whole text is one run, so each valid offset gives 0 to 32, including 32 itself and -1 for
  // the length. Offset 33 gives no attributes and -1, -1.
  const struct {
    int Offset;
    QString Attributes;
    int Start;
    int End;
  } cases[] = {
      {0, expected, 0, 32},  {14, expected, 0, 32},   {32, expected, 0, 32},
      {-1, expected, 0, 32}, {33, QString(), -1, -1},
  };
  for (const auto& c : cases) {
    int start = -7, end = -7;
    EXPECT_EQ(text.attributes(c.Offset, &start, &end), c.Attributes) << c.Offset;
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.Start, c.End)) << c.Offset;
  }
}

// A stand-in for a screen reader: the platform's accessibility switched on,
// as a reader does when it starts, and the events Qt would send it kept.
#ifdef SORVANE_QPA_ACCESSIBILITY
struct Event {
  QAccessible::Event Type;
  int Cursor;
  int Start;
  int End;
  bool operator==(const Event& Other) const {
    return Type == Other.Type && Cursor == Other.Cursor && Start == Other.Start && End == Other.End;
  }
};

std::ostream& operator<<(std::ostream& Out, const Event& E) {
  return Out << E.Type << " caret " << E.Cursor << " selection " << E.Start << '-' << E.End;
}

// Qt's update handler is a plain function pointer without user data, so the target and the events
// live in static storage. For that reason only one ScreenReader may exist at a time.
class ScreenReader {
public:
  explicit ScreenReader(QObject& Watched) {
    // The target and an empty list are in place before the handler is installed and accessibility
    // switched on, so Record never meets those of an earlier reader.
    Target() = &Watched;
    Events().clear();
    Previous = QAccessible::installUpdateHandler(&Record);
    Platform()->setActive(true);
  }
  ~ScreenReader() {
    // Undone in the reverse order of the constructor, with the handler that was there before put
    // back.
    Platform()->setActive(false);
    QAccessible::installUpdateHandler(Previous);
    Target() = nullptr;
  }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Hands over the events so far and leaves the list empty, so the next call returns just what
  // happened in between.
  std::vector<Event> Take() { return std::exchange(Events(), {}); }

private:
  static QPlatformAccessibility* Platform() {
    return QGuiApplicationPrivate::platformIntegration()->accessibility();
  }
  static QObject*& Target() {
    static QObject* target = nullptr;
    return target;
  }
  static std::vector<Event>& Events() {
    static std::vector<Event> events;
    return events;
  }
  static void Record(QAccessibleEvent* E) {
    // Events of other objects are dropped. Those that match are kept here and not passed on to the
    // previous handler.
    if (E->object() != Target()) return;
    Event event{E->type(), -1, -1, -1};
    if (E->type() == QAccessible::TextCaretMoved ||
        E->type() == QAccessible::TextSelectionChanged) {
      // The selection event class derives from the cursor event class, so this cast holds for both
      // types.
      event.Cursor = static_cast<QAccessibleTextCursorEvent*>(E)->cursorPosition();
    }
    if (E->type() == QAccessible::TextSelectionChanged) {
      const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(E);
      event.Start = selection->selectionStart();
      event.End = selection->selectionEnd();
    }
    // Other event types, such as focus changes, are not recorded, so the expected lists need not
    // name them.
    if (E->type() == QAccessible::TextCaretMoved ||
        E->type() == QAccessible::TextSelectionChanged || E->type() == QAccessible::TextUpdated) {
      Events().push_back(event);
    }
  }

  QAccessible::UpdateHandler Previous = nullptr;
};
#endif

TEST(SourceViewAccessible, AScreenReaderHearsOfCaretSelectionAndTextChanges) {
#ifndef SORVANE_QPA_ACCESSIBILITY
  GTEST_SKIP() << "switching accessibility on needs Qt's platform headers (qt6-base-private-dev)";
#else
  View view(kText);
  // Made after the view, so the events of building and showing it are not heard. It is also
  // destroyed first, while the watched widget still exists.
  ScreenReader reader(view.Widget);
  const Event moved{QAccessible::TextCaretMoved, 1, -1, -1};
  // The cases share one view and go on from each other: Right leaves the caret at 1, so
  // Shift+Right selects 1 to 2. A caret move without a selection still raises a selection event,
  // with both ends at the caret.
  const struct {
    const char* Name;
    std::function<void()> Act;
    std::vector<Event> Heard;
  } cases[] = {
      {"right",
       [&] { QTest::keyClick(&view.Widget, Qt::Key_Right); },
       {moved, {QAccessible::TextSelectionChanged, 1, 1, 1}}},
      {"shift right",
       [&] { QTest::keyClick(&view.Widget, Qt::Key_Right, kShift); },
       {{QAccessible::TextCaretMoved, 2, -1, -1}, {QAccessible::TextSelectionChanged, 2, 1, 2}}},
      {"shift up from the next line",
       [&] {
         view.Widget.Select(12, 12);
         reader.Take();
         QTest::keyClick(&view.Widget, Qt::Key_Up, kShift);
       },
       {{QAccessible::TextCaretMoved, 3, -1, -1}, {QAccessible::TextSelectionChanged, 3, 3, 12}}},
      {"the reader selects",
       [&] { view.Text().setSelection(0, 9, 13); },
       {{QAccessible::TextCaretMoved, 13, -1, -1}, {QAccessible::TextSelectionChanged, 13, 9, 13}}},
      {"a new text",
       [&] { view.Widget.SetText("x\r\n"); },
       {{QAccessible::TextUpdated, -1, -1, -1},
        {QAccessible::TextCaretMoved, 0, -1, -1},
        {QAccessible::TextSelectionChanged, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    c.Act();
    EXPECT_EQ(reader.Take(), c.Heard) << c.Name;
  }
#endif
}

}  // namespace
