// SPDX-License-Identifier: Apache-2.0
// The frame of the main window: tree, panels, tool bar, status bar and the
// places and looks of the controls.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "SourceView.h"
#include "UiTestSupport.h"

namespace {

using namespace ui_test;

// The position in this array is not the panel number. ShowPanel takes 0, 1, 2, 3 and 5, so pnlSub6
// is entry 4 here but panel 5 there. The header table in BarsAndStripsHaveTheirSizes is indexed in
// this order.
const char* const PanelNames[] = {"pnlSub1", "pnlSub2", "pnlSub3", "pnlSub4", "pnlSub6"};

// Returning every visible panel, not just the first, lets a comparison with a single name prove
// that the others are hidden.
std::vector<std::string> VisiblePanels(const TFormMain& Window) {
  std::vector<std::string> visible;
  for (const char* name : PanelNames) {
    if (Find<QWidget>(Window, name)->isVisible()) visible.push_back(name);
  }
  return visible;
}

// Each test gets a new window with three formats in its list. No node is selected at the start and
// pnlSub2 is the panel shown, which several tests rely on.
class MainWindowFrame : public ::testing::Test {
protected:
  void SetUp() override {
    Program.AddFormats(3);
    Window = OpenWindow(Program);
    Tree = Find<QTreeWidget>(*Window, "trvMain");
  }

  // Returns the first node with this caption. ADD_FAILURE does not stop the test, so a caller that
  // goes on to use the node's members should check for null first.
  QTreeWidgetItem* Node(const std::string& Caption) const {
    for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
      if (S((*it)->text(0)) == Caption) return *it;
    }
    ADD_FAILURE() << "no node " << Caption;
    return nullptr;
  }
  // Item views take mouse input on their viewport, and visualItemRect() is in the viewport's
  // coordinates. The node has to be laid out, which holds as long as all its ancestors stay
  // expanded.
  void Click(QTreeWidgetItem* Item) const {
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Item).center());
  }
  // A point 5 pixels above the bottom edge. It is empty only while the rows of the tree end above
  // it, so more nodes or a much lower window could put a row there.
  QPoint EmptyArea() const {
    return {Tree->viewport()->width() / 2, Tree->viewport()->height() - 5};
  }
  // Nodes without children are tested too, so they must have been expanded as well, although that
  // does not show on the screen.
  bool AllExpanded() const {
    for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
      if (!(*it)->isExpanded()) return false;
    }
    return true;
  }

  // Members are destroyed in reverse order, so Window goes before Dialogs and Program. The
  // settings written at its end need the folder, and any message needs the script.
  ProgramFolder Program;
  DialogScript Dialogs;
  std::unique_ptr<TFormMain> Window;
  // Owned by the window, so it must not be used once Window has been reset.
  QTreeWidget* Tree = nullptr;
};

// Each node carries the number of its panel in Qt::UserRole. The numbers skip 4, so they cannot be
// derived from a node's position in the tree.
TEST_F(MainWindowFrame, TheTreeHasFiveNodesWhosePictureIndexIsTheirPanel) {
  const struct {
    const char* Caption;
    const char* Parent;
    int Index;
  } nodes[] = {{"プロジェクト", nullptr, 0},
               {"データベース", "プロジェクト", 1},
               {"テーブル", "データベース", 2},
               {"出力形式", "プロジェクト", 3},
               {"ソース", "プロジェクト", 5}};
  // The table only proves that the expected nodes exist; the count also rules out additional ones.
  int count = 0;
  for (QTreeWidgetItemIterator it(Tree); *it; ++it) ++count;
  EXPECT_EQ(count, 5);
  for (const auto& node : nodes) {
    SCOPED_TRACE(node.Caption);
    QTreeWidgetItem* item = Node(node.Caption);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), node.Index);
    EXPECT_FALSE(item->icon(0).isNull());
    if (node.Parent == nullptr) {
      EXPECT_EQ(item->parent(), nullptr);
    } else {
      ASSERT_NE(item->parent(), nullptr);
      EXPECT_EQ(S(item->parent()->text(0)), node.Parent);
    }
  }
  EXPECT_EQ(Tree->width(), 169);
  EXPECT_EQ(Tree->indentation(), 35);
  EXPECT_EQ(Tree->iconSize(), QSize(24, 24));
  EXPECT_FALSE(Tree->rootIsDecorated());
  EXPECT_EQ(Tree->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(MainWindowFrame, ClickingANodeShowsItsPanelAlone) {
  // The panel visible at the start, pnlSub2, comes last. By then another panel has replaced it, so
  // a click that did nothing would fail in each row.
  const std::pair<const char*, const char*> clicks[] = {{"テーブル", "pnlSub3"},
                                                        {"出力形式", "pnlSub4"},
                                                        {"ソース", "pnlSub6"},
                                                        {"プロジェクト", "pnlSub1"},
                                                        {"データベース", "pnlSub2"}};
  QWidget* area = Find<QWidget>(*Window, "pnlRight");
  for (const auto& [caption, panel] : clicks) {
    SCOPED_TRACE(caption);
    Click(Node(caption));
    EXPECT_EQ(Tree->selectedItems(), QList<QTreeWidgetItem*>{Node(caption)});
    EXPECT_EQ(VisiblePanels(*Window), std::vector<std::string>{panel});
    EXPECT_EQ(Find<QWidget>(*Window, panel)->geometry(), area->contentsRect()) << "fills the area";
  }
}

// Selection and visible panel can get out of step. With node 3 selected, ShowPanel(5) shows
// pnlSub6 and leaves the selection alone; a click on empty space then goes by the selection and
// brings pnlSub4 back.
TEST_F(MainWindowFrame, ShowPanelKeepsTheSelectionAndAClickOnEmptySpaceShowsItsPanelAgain) {
  Click(Node("出力形式"));
  Window->ShowPanel(5);
  EXPECT_EQ(VisiblePanels(*Window), std::vector<std::string>{"pnlSub6"});
  EXPECT_EQ(Tree->selectedItems(), QList<QTreeWidgetItem*>{Node("出力形式")});

  QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, EmptyArea());
  EXPECT_EQ(Tree->selectedItems(), QList<QTreeWidgetItem*>{Node("出力形式")});
  EXPECT_EQ(VisiblePanels(*Window), std::vector<std::string>{"pnlSub4"});
}

// The click handler looks at the selection, not at the point clicked, so it has to accept that
// nothing is selected.
TEST_F(MainWindowFrame, WithoutASelectedNodeAClickChangesNothing) {
  QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, EmptyArea());
  EXPECT_TRUE(Tree->selectedItems().isEmpty());
  EXPECT_EQ(VisiblePanels(*Window), std::vector<std::string>{"pnlSub2"});
}

// Panels follow a left click, not a change of the current node. The Down key does move the current
// node to the next row, and the panel still stays as it was.
TEST_F(MainWindowFrame, KeyboardAndRightButtonDoNotSwitchPanels) {
  Click(Node("データベース"));
  QTest::keyClick(Tree, Qt::Key_Down);
  EXPECT_EQ(Tree->currentItem(), Node("テーブル"));
  EXPECT_EQ(VisiblePanels(*Window), std::vector<std::string>{"pnlSub2"});

  QTest::mouseClick(Tree->viewport(), Qt::RightButton, {},
                    Tree->visualItemRect(Node("ソース")).center());
  EXPECT_EQ(VisiblePanels(*Window), std::vector<std::string>{"pnlSub2"});
  EXPECT_NE(Tree->selectedItems(), QList<QTreeWidgetItem*>{Node("ソース")});
}

// Tries the calls from code first, then the user's ways: a double click on the root, and the Left
// and Minus keys on a node that has a child.
TEST_F(MainWindowFrame, EveryCollapseIsRefused) {
  QTreeWidgetItem* root = Node("プロジェクト");
  Tree->collapseItem(root);
  EXPECT_TRUE(AllExpanded());
  Tree->collapseAll();
  // Polls here, unlike after collapseItem() above, so the nodes may also be expanded again later,
  // once events are processed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return AllExpanded(); }));
  QTest::mouseDClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(root).center());
  EXPECT_TRUE(AllExpanded());
  Click(Node("データベース"));
  for (Qt::Key key : {Qt::Key_Left, Qt::Key_Minus}) QTest::keyClick(Tree, key);
  EXPECT_TRUE(AllExpanded());
}

// 4 is the gap between panels 3 and 5, while -1 and 6 lie outside the range. Showing panel 2 first
// makes sure there is something to hide, and ShowPanel(0) at the end shows that the empty state
// can be left again.
TEST_F(MainWindowFrame, ShowPanelWithANumberOfNoPanelHidesThemAll) {
  for (int number : {4, -1, 6}) {
    SCOPED_TRACE(number);
    Window->ShowPanel(2);
    Window->ShowPanel(number);
    EXPECT_TRUE(VisiblePanels(*Window).empty());
  }
  Window->ShowPanel(0);
  EXPECT_EQ(VisiblePanels(*Window), std::vector<std::string>{"pnlSub1"});
}

TEST_F(MainWindowFrame, TheExitButtonClosesTheWindowLikeItsCloseBox) {
  QToolButton* exit = Find<QToolButton>(*Window, "btnExit");
  EXPECT_EQ(S(exit->toolTip()), "アプリケーションの終了");
  EXPECT_TRUE(exit->autoRaise());
  EXPECT_FALSE(exit->icon().isNull());
  // The new position differs from the opening one, so the values found in the settings can only
  // have been stored after this move.
  Window->move(33, 44);
  QTest::mouseClick(exit, Qt::LeftButton);
  // Closing only hides the window; the object lives on until the fixture ends, so the settings in
  // memory can still be read.
  EXPECT_FALSE(Window->isVisible());
  EXPECT_EQ(MainSettings()->Left(), 33) << "FormClose ran";
  EXPECT_EQ(MainSettings()->Top(), 44);
}

TEST_F(MainWindowFrame, BarsAndStripsHaveTheirSizes) {
  EXPECT_EQ(Find<QToolBar>(*Window, "tbrTop")->height(), 29);
  EXPECT_EQ(Find<QToolButton>(*Window, "btnExit")->size(), QSize(33, 23));
  EXPECT_EQ(Find<QWidget>(*Window, "tbrSeparator")->width(), 8);
  EXPECT_EQ(Find<QSplitter>(*Window, "Splitter1")->handleWidth(), 5);
  QStatusBar* status = Find<QStatusBar>(*Window, "stbInfo");
  EXPECT_EQ(status->height(), 19);
  EXPECT_EQ(Find<QLabel>(*Window, "stbInfoPanel0")->width(), 250);
  EXPECT_EQ(Find<QLabel>(*Window, "stbInfoPanel1")->width(), 150);
  QLabel* third = Find<QLabel>(*Window, "stbInfoPanel2");
  EXPECT_EQ(S(third->text()), "Sorvane V1.0\u3000\u3000");
  EXPECT_TRUE(third->alignment() & Qt::AlignRight);
  // The first two sections are fixed at 250 and 150 pixels. The third has to reach to within 30
  // pixels of the right edge, which leaves some room for margins.
  EXPECT_GT(third->geometry().right(), status->width() - 30) << "takes the rest of the bar";

  // The rows follow PanelNames, because the loop uses one index for both: row 4, Panel3 with
  // imgSub5, belongs to pnlSub6.
  const std::pair<const char*, const char*> headers[] = {{"Panel9", "imgSub1"},
                                                         {"Panel5", "imgSub2"},
                                                         {"Panel7", "imgSub3"},
                                                         {"Panel11", "imgSub4"},
                                                         {"Panel3", "imgSub5"}};
  for (int panel = 0; panel < 5; ++panel) {
    const auto& [strip, picture] = headers[panel];
    SCOPED_TRACE(strip);
    QLabel* header = Find<QLabel>(*Window, strip);
    EXPECT_EQ(header->parentWidget()->objectName(), PanelNames[panel]);
    EXPECT_EQ(header->height(), 32);
    EXPECT_TRUE(header->font().bold());
    EXPECT_TRUE(header->alignment() & Qt::AlignHCenter);
    QLabel* image = Find<QLabel>(*Window, picture);
    EXPECT_EQ(image->parentWidget(), header);
    EXPECT_EQ(image->geometry(), QRect(4, 3, 24, 24));
    EXPECT_FALSE(image->pixmap().isNull());
  }
  // Only the first pair names its type. The list's element type is deduced from it, and the other
  // braces are converted to that type.
  for (const auto& [strip, height] : {std::pair{"Panel1", 48}, {"Panel6", 32}, {"Panel8", 39}}) {
    EXPECT_EQ(Find<QWidget>(*Window, strip)->height(), height) << strip;
  }
  // The panel is shown before the height is read, since Qt may leave the size of a widget that was
  // never shown unsettled until its first show.
  Window->ShowPanel(5);
  EXPECT_EQ(Find<QTabBar>(*Window, "tcPage")->height(), 25);
}

TEST_F(MainWindowFrame, ControlsStandWhereTheLayoutPutsThem) {
  // Places are relative to the direct parent, which is why the parent is checked along with them.
  // For example, edFileName starts at 120 and is 257 wide, so it ends before 377, and btFile at
  // 378 leaves a gap of one pixel.
  const struct {
    const char* Name;
    const char* Parent;
    QRect Place;
  } controls[] = {
      {"rbSw1", "pnlSub2", {16, 48, 305, 17}},
      {"edFileName", "pnlSub2", {120, 112, 257, 20}},
      {"btFile", "pnlSub2", {378, 112, 25, 20}},
      {"edDSN", "pnlSub2", {120, 136, 257, 20}},
      {"btFile2", "pnlSub2", {378, 136, 25, 20}},
      {"edServer", "pnlSub2", {120, 160, 257, 20}},
      {"edDatabase", "pnlSub2", {120, 184, 257, 20}},
      {"edUser", "pnlSub2", {120, 216, 257, 20}},
      {"edPass", "pnlSub2", {120, 240, 257, 20}},
      {"rbSw2", "pnlSub2", {16, 288, 201, 17}},
      {"edConnect", "pnlSub2", {40, 312, 481, 20}},
      {"cbLogin", "pnlSub2", {16, 360, 241, 17}},
      {"btOpen", "pnlSub2", {48, 392, 113, 25}},
      {"cbTable", "Panel1", {88, 16, 337, 20}},
      {"btOut", "Panel1", {448, 15, 81, 25}},
      {"btSrcMake", "Panel8", {32, 6, 113, 25}},
      {"pbInc", "Panel8", {168, 6, 201, 25}},
  };
  for (const auto& control : controls) {
    SCOPED_TRACE(control.Name);
    QWidget* widget = Find<QWidget>(*Window, control.Name);
    EXPECT_EQ(widget->parentWidget()->objectName(), control.Parent);
    EXPECT_EQ(widget->geometry(), control.Place);
  }
  // Labels keep their left and top edges and are at least as large as the
  // layout's, so that no caption is cut.
  const struct {
    const char* Name;
    QRect Place;
  } labels[] = {{"lbSub2_1", {43, 76, 91, 12}},  {"lbSub2_2", {57, 116, 53, 12}},
                {"lbSub2_3", {32, 140, 78, 12}}, {"lbSub2_4", {50, 164, 60, 12}},
                {"lbSub2_5", {31, 188, 79, 12}}, {"lbSub2_6", {50, 220, 60, 12}},
                {"lbSub2_7", {56, 244, 54, 12}}, {"Label11", {24, 20, 58, 12}},
                {"Label3", {16, 12, 84, 12}}};
  for (const auto& label : labels) {
    SCOPED_TRACE(label.Name);
    QLabel* widget = Find<QLabel>(*Window, label.Name);
    EXPECT_EQ(widget->pos(), label.Place.topLeft());
    // The larger of the layout's width and the size hint counts. lbSub2_2 must be at least 53
    // pixels wide, and wider if its caption needs more in the installed font.
    EXPECT_GE(widget->width(), std::max(label.Place.width(), widget->sizeHint().width()));
    EXPECT_GE(widget->height(), std::max(label.Place.height(), widget->sizeHint().height()));
  }
  // The kind list widens like the labels so that its longest entry shows whole.
  QComboBox* kinds = Find<QComboBox>(*Window, "cbSelDB");
  // The top left corner and the height are fixed, and only the width may grow to the right.
  EXPECT_EQ(kinds->geometry().topLeft(), QPoint(144, 72));
  EXPECT_EQ(kinds->height(), 20);
  EXPECT_GE(kinds->width(), 265);
  const QFontMetrics metrics(kinds->font());
  for (int i = 0; i < kinds->count(); ++i) {
    // Keeps 20 pixels free beside the text: at the minimum width of 265, an entry has to be
    // narrower than 245.
    EXPECT_LT(metrics.horizontalAdvance(kinds->itemText(i)), kinds->width() - 20) << i;
  }
}

// Qt resizes a box that adjusts to its contents from a timer, 20 ms after its
// entries are set; the kind list keeps the size it opened with however long
// the window stays open.
TEST_F(MainWindowFrame, TheKindListKeepsItsSizeWhileTheWindowStaysOpen) {
  QComboBox* kinds = Find<QComboBox>(*Window, "cbSelDB");
  const QRect opened = kinds->geometry();
  // Waits five times as long as the 20 ms timer. qWait() processes events meanwhile, so a pending
  // resize would really take place before the comparison.
  QTest::qWait(100);
  EXPECT_EQ(kinds->geometry(), opened);
  EXPECT_EQ(kinds->height(), 20);
}

// The order is part of the contract, because the settings store the index and not the text: a
// saved SelDB of 4 means the file DSN entry. Inserting or moving a kind would change the meaning
// of existing settings files.
TEST_F(MainWindowFrame, TheKindListHoldsTheSixKinds) {
  QComboBox* kinds = Find<QComboBox>(*Window, "cbSelDB");
  EXPECT_FALSE(kinds->isEditable());
  const std::vector<std::string> expected = {
      "SQL server",
      "Microsoft Access 97 形式\u3000mdbファイル",
      "Microsoft Access 2000 形式\u3000mdbファイル",
      "ORACLE",
      "ODBC(ファイル DSN\u3000\u3000データソースファイル使用)",
      "ODBC(システム DSN)"};
  std::vector<std::string> entries;
  for (int i = 0; i < kinds->count(); ++i) entries.push_back(S(kinds->itemText(i)));
  EXPECT_EQ(entries, expected);
}

// The result pane's font, monospace before the Japanese one, is checked in
// test_code_fonts.cpp.
TEST_F(MainWindowFrame, FontsAreJapaneseInTheGivenPixelSizes) {
  // A Japanese locale lists the IPA font by its Japanese name.
  const QStringList proportional = {"ＭＳ Ｐゴシック", "IPAPGothic", "IPA Pゴシック",
                                    "Noto Sans CJK JP"};
  // Families is a reference to the list above, so that list has to outlive this table.
  const struct {
    const char* Name;
    int Pixels;
    const QStringList& Families;
  } fonts[] = {{"TFormMain", 12, proportional},
               {"rbSw1", 12, proportional},
               {"Panel5", 12, proportional},
               {"cbOutList", 15, proportional}};
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.Name);
    // TFormMain stands for the window itself, so it is taken from the fixture and not searched for
    // among the window's children.
    QWidget* widget =
        std::string(font.Name) == "TFormMain" ? Window.get() : Find<QWidget>(*Window, font.Name);
    EXPECT_EQ(widget->font().pixelSize(), font.Pixels);
    // The Windows font comes first when it is installed, else the first
    // installed one of the others.
    QString first;
    for (const QString& family : font.Families) {
      if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        first = family;
        break;
      }
    }
    // Two different things are compared. families() is what the program asked for, and QFontInfo
    // below is what the font system actually picked. If none of the listed fonts is installed,
    // first stays empty and the second check fails.
    EXPECT_EQ(widget->font().families().value(0), first);
    EXPECT_TRUE(font.Families.contains(QFontInfo(widget->font()).family()))
        << S(QFontInfo(widget->font()).family()) << " is not a Japanese font";
  }
}

TEST_F(MainWindowFrame, WorkPanelControlsHaveTheirKinds) {
  QTreeWidget* fields = Find<QTreeWidget>(*Window, "lvField");
  QStringList captions;
  std::vector<int> widths;
  for (int column = 0; column < fields->columnCount(); ++column) {
    captions << fields->headerItem()->text(column);
    widths.push_back(fields->header()->sectionSize(column));
  }
  EXPECT_EQ(captions, QStringList({"フィールド名", "データ型", "サイズ", "フィールド", "Where句"}));
  // Width i belongs to caption i, so a change in the columns has to be made in both lists.
  EXPECT_EQ(widths, (std::vector<int>{150, 100, 80, 70, 70}));
  EXPECT_EQ(fields->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(fields->editTriggers(), QAbstractItemView::NoEditTriggers);

  // The result pane: both scroll bars, a long line stays one line and
  // scrolls across, and typing changes nothing.
  Window->ShowPanel(5);
  TSourceView* result = Find<TSourceView>(*Window, "meSQL");
  EXPECT_EQ(result->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(result->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  const QString line(400, QLatin1Char('x'));
  result->SetText(S(line) + "\r\n");
  // The empty line after the final line end counts too, so one terminated line gives 2.
  EXPECT_EQ(result->LineCount(), 2);
  // Character 399 is the last of the 400. Having the same top edge as character 0, it shows that
  // the line was not wrapped.
  EXPECT_EQ(result->CharacterRect(399).top(), result->CharacterRect(0).top());
  EXPECT_GT(result->horizontalScrollBar()->maximum(), 0);
  result->setFocus();
  QTest::keyClicks(result, QStringLiteral("typed"));
  QTest::keyClick(result, Qt::Key_Return);
  // The text was set with "\r\n" but is read back with a plain "\n". Neither the typed letters nor
  // the Return may have been added.
  EXPECT_EQ(result->toPlainText(), line + QLatin1Char('\n'));
  EXPECT_EQ(Find<QLineEdit>(*Window, "edPass")->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(Find<QComboBox>(*Window, "cbTable")->isEditable());
  QProgressBar* progress = Find<QProgressBar>(*Window, "pbInc");
  EXPECT_EQ(progress->minimum(), 0);
  EXPECT_EQ(progress->maximum(), 100);

  const std::pair<const char*, const char*> captionsOf[] = {{"btOpen", "接続"},
                                                            {"btOut", "出力形式"},
                                                            {"btSrcMake", "ソース生成"},
                                                            {"Label3", "フォーマット（味）"},
                                                            {"Label11", "テーブル名"}};
  for (const auto& [name, caption] : captionsOf) {
    QWidget* widget = Find<QWidget>(*Window, name);
    // Reads the caption through the property system, so one loop serves buttons and labels without
    // casting to their classes.
    EXPECT_EQ(S(widget->property("text").toString()), caption) << name;
  }
}

TEST_F(MainWindowFrame, TheFormatListsMenuTicksAllOrNone) {
  QListWidget* list = Find<QListWidget>(*Window, "cbOutList");
  ASSERT_EQ(list->count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(list->item(i)->flags() & Qt::ItemIsUserCheckable);
  }
  // The list belongs to panel 3, which has to be visible before the menu is requested on it.
  Window->ShowPanel(3);
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                            list->viewport()->mapToGlobal(QPoint(10, 10)));
  // sendEvent() delivers the request at once and returns only when it has been handled. The menu
  // therefore has to open without blocking; a menu run in its own event loop would stop the test
  // here.
  QApplication::sendEvent(list->viewport(), &request);
  QMenu* menu = Find<QMenu>(*Window, "pmFormat");
  EXPECT_TRUE(menu->isVisible());
  QStringList items;
  // Separators are actions as well and have no text, so they appear as the two empty strings in
  // the expected list.
  for (QAction* action : menu->actions()) items << action->text();
  EXPECT_EQ(items, QStringList({"全選択", "全解除", "", "編集...", "新規作成...", "", "再読込",
                                "フォルダを開く"}));
  EXPECT_EQ(menu->actions().value(0)->objectName(), "miFormatChkOn");
  EXPECT_EQ(menu->actions().value(1)->objectName(), "miFormatChkOff");
  // Closes the popup so that it is no longer open and taking input when the window is destroyed.
  menu->hide();
}

}  // namespace
