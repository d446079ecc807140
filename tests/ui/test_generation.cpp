// SPDX-License-Identifier: Apache-2.0
// Field flags, the format ticks and the generation run with its result tabs,
// driven through the window's own controls. Field rows are put into lvField
// as a table choice makes them (caption = key mark + name; type label, size,
// output flag, where flag), so no database is needed here.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTreeWidget>

#include <iterator>

#include "FieldCatalogue.h"
#include "FieldRows.h"
#include "SourceView.h"
#include "UiTestSupport.h"
#include "UnitMkSql.h"

namespace {

using namespace ui_test;

const std::string On = "出力";
const std::string Off = "-";
const std::string Closing = std::string(58, '-') + "\r\n";

// Three small formats: the output fields with their quote text, the where
// fields with the automatic separator and the "WHERE" rule, and the table
// and database placeholders.
void AddTestFormats(const ProgramFolder& Program) {
  WriteBytes(Program.Formats() + "/a.txt",
             "#TITLE=Fields\r\n#TEXTQ='\r\n#AUTOQUO=OFF\r\n#FIELDSEP=,\r\n"
             "FIELDS\r\n##F###INDEX#:###Q####FIELD####Q####C#\r\n");
  WriteBytes(Program.Formats() + "/b.txt",
             "#TITLE=Where\r\n#TEXTQ='\r\n#DUMMY=0\r\n#WHERESEP=AND\r\n"
             "WHERE-LIST\r\n##WWHERE ###FIELD# = ###DUMMY#\r\n");
  WriteBytes(Program.Formats() + "/c.txt", "#TITLE=Table\r\nTABLE [###TABLE#] [###DATABASE#]\r\n");
}

// The text the pane shows for a CR LF text: one block per line.
std::string Shown(std::string Text) {
  std::string shown;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') continue;
    shown += Text[i];
  }
  return shown;
}

class Generation : public ::testing::Test {
protected:
  void SetUp() override { Open(); }

  // Opens the window; the formats of the program folder are read at start.
  virtual void AddFormats() { AddTestFormats(Program); }
  void Open() {
    AddFormats();
    Window = OpenWindow(Program);
    Fields = Find<QTreeWidget>(*Window, "lvField");
    Formats = Find<QListWidget>(*Window, "cbOutList");
    Tabs = Find<QTabBar>(*Window, "tcPage");
    Result = Find<TSourceView>(*Window, "meSQL");
    Progress = Find<QProgressBar>(*Window, "pbInc");
    Window->ShowPanel(2);
  }

  // A field row as the table choice makes it: output on, where off; its
  // entry beside its texts, no facts.
  QTreeWidgetItem* AddRow(const std::string& Caption, const std::string& TypeLabel,
                          const std::string& Size = " ") const {
    std::unique_ptr<QTreeWidgetItem> row = field_rows::MakeRow(
        TFieldRow{Caption, TypeLabel, Size, On, Off}, FieldEntry(Caption, TypeLabel), nullptr);
    QTreeWidgetItem* added = row.get();
    Fields->addTopLevelItem(row.release());
    return added;
  }
  // The standard rows: a key field ID (not quoted), NAME (quoted), AGE.
  void AddStandardRows() const {
    AddRow("* ID", " 整数(int)");
    AddRow("  NAME", "*文字", "50");
    AddRow("  AGE", " 整数(Smallint)");
  }
  QTreeWidgetItem* Row(int Index) const { return Fields->topLevelItem(Index); }
  std::pair<std::string, std::string> Flags(int Index) const {
    return {S(Row(Index)->text(3)), S(Row(Index)->text(4))};
  }
  void Press(int Index, Qt::MouseButton Button) const {
    QTest::mouseClick(Fields->viewport(), Button, {}, Fields->visualItemRect(Row(Index)).center());
  }

  // Ticks or unticks entry Index as the user does: the entry made current,
  // then the space bar.
  void Tick(int Index) const {
    Formats->setCurrentRow(Index);
    QTest::keyClick(Formats, Qt::Key_Space);
  }
  std::string Ticks() const {
    std::string ticks;
    for (int i = 0; i < Formats->count(); ++i) {
      ticks += Formats->item(i)->checkState() == Qt::Checked ? '1' : '0';
    }
    return ticks;
  }
  // Goes on to the format panel and presses "ソース生成".
  void Generate() const {
    QTest::mouseClick(Find<QPushButton>(*Window, "btOut"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(*Window, "btSrcMake"), Qt::LeftButton);
  }
  // Picks an entry of pmFormat, the list's pop-up menu, with the mouse.
  void ChooseFromMenu(const char* Action) const {
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                              Formats->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(Formats->viewport(), &request);
    QMenu* menu = Find<QMenu>(*Window, "pmFormat");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* action = Find<QAction>(*Window, Action);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    EXPECT_FALSE(menu->isVisible());
  }
  std::string Text() const { return S(Result->toPlainText()); }
  std::string TabText(int Index) const { return S(Tabs->tabText(Index)); }

  ProgramFolder Program;
  DialogScript Dialogs;
  std::unique_ptr<TFormMain> Window;
  QTreeWidget* Fields = nullptr;
  QListWidget* Formats = nullptr;
  QTabBar* Tabs = nullptr;
  TSourceView* Result = nullptr;
  QProgressBar* Progress = nullptr;
};

TEST_F(Generation, FreshRowsPutEveryFieldIntoTheOutputAndNoneIntoTheWhereClause) {
  AddStandardRows();
  Tick(0);
  Tick(1);
  Generate();
  EXPECT_EQ(Text(), Shown("FIELDS\r\n1:ID, \r\n2:'NAME', \r\n3:AGE\r\n" + Closing +
                          "WHERE-LIST\r\n\r\n" + Closing));
}

TEST_F(Generation, TheLeftButtonTogglesTheOutputFlagAndTheRightButtonTheWhereFlag) {
  AddStandardRows();
  const struct {
    Qt::MouseButton Button;
    int Row;
    std::pair<std::string, std::string> After;
  } presses[] = {
      {Qt::LeftButton, 1, {Off, Off}},  {Qt::LeftButton, 1, {On, Off}},
      {Qt::RightButton, 2, {On, On}},   {Qt::RightButton, 2, {On, Off}},
      {Qt::MiddleButton, 0, {On, Off}}, {Qt::RightButton, 0, {On, On}},
      {Qt::LeftButton, 0, {Off, On}},   {Qt::MiddleButton, 0, {Off, On}},
      {Qt::BackButton, 0, {Off, On}},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(testing::Message() << "button " << press.Button << " on row " << press.Row);
    const auto before = std::vector{Flags(0), Flags(1), Flags(2)};
    Press(press.Row, press.Button);
    // The pressed row is the selected one, whatever was selected before.
    EXPECT_EQ(Fields->selectedItems(), QList<QTreeWidgetItem*>{Row(press.Row)});
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(Flags(r), r == press.Row ? press.After : before[r]) << "row " << r;
    }
  }
}

TEST_F(Generation, SpaceTogglesTheCurrentRowsOutputFlagAndShiftSpaceItsWhereFlag) {
  AddStandardRows();
  Fields->setFocus();
  Fields->setCurrentItem(Row(0));
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Current;  // the current row afterwards
    std::pair<std::string, std::string> After;
  } keys[] = {
      {Qt::Key_Space, none, 0, {Off, Off}},
      {Qt::Key_Space, none, 0, {On, Off}},  // the row stays: no search for a blank caption
      {Qt::Key_Down, none, 1, {On, Off}},   // the row keys move as before, no flag changes
      {Qt::Key_Space, Qt::ShiftModifier, 1, {On, On}},
      {Qt::Key_Space, none, 1, {Off, On}},
      {Qt::Key_Space, Qt::ShiftModifier, 1, {Off, Off}},
      {Qt::Key_End, none, 2, {On, Off}},
      {Qt::Key_Space, Qt::ShiftModifier, 2, {On, On}},
      {Qt::Key_Home, none, 0, {On, Off}},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(testing::Message() << "key " << key.Key << " with " << key.Modifiers.toInt());
    const auto before = std::vector{Flags(0), Flags(1), Flags(2)};
    QTest::keyClick(Fields, key.Key, key.Modifiers);
    ASSERT_EQ(Fields->currentItem(), Row(key.Current));
    EXPECT_EQ(Fields->selectedItems(), QList<QTreeWidgetItem*>{Row(key.Current)});
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(Flags(r), r == key.Current ? key.After : before[r]) << "row " << r;
    }
  }

  // A current row that is not selected is selected first, then toggled.
  Fields->setCurrentItem(Row(2));
  Fields->clearSelection();
  QTest::keyClick(Fields, Qt::Key_Space);
  EXPECT_EQ(Fields->selectedItems(), QList<QTreeWidgetItem*>{Row(2)});
  EXPECT_EQ(Flags(2), (std::pair{Off, On}));
  EXPECT_EQ(Flags(0), (std::pair{On, Off}));
}

TEST_F(Generation, ARunFollowsTheRowsDataNotTheirTextsAndADoubleClickTogglesTwice) {
  QTreeWidgetItem* row = AddRow("  CODE", "*文字");
  AddRow("  NAME", "*文字");
  // Texts changed by hand: a run still takes the entries and flags the rows
  // were made with, output on and where off.
  row->setText(0, QStringLiteral("  OTHER"));
  row->setText(1, QStringLiteral(" 整数(int)"));
  row->setText(3, QStringLiteral("-"));
  row->setText(4, QString::fromStdString(On));
  Tick(0);
  Tick(1);
  Generate();
  EXPECT_EQ(Text(), Shown("FIELDS\r\n1:'CODE', \r\n2:'NAME'\r\n" + Closing + "WHERE-LIST\r\n\r\n" +
                          Closing));

  // A double click is two presses, as on the original list view; each press
  // toggles the flag and shows it.
  const QPoint at = Fields->visualItemRect(row).center();
  QTest::mouseDClick(Fields->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(Flags(0), (std::pair<std::string, std::string>{Off, On}));
  QTest::mouseClick(Fields->viewport(), Qt::RightButton, {}, at);
  EXPECT_EQ(Flags(0), (std::pair<std::string, std::string>{Off, On}));
  Generate();
  EXPECT_EQ(Text(), Shown("FIELDS\r\n1:'NAME'\r\n" + Closing +
                          "WHERE-LIST\r\nWHERE CODE = '0'\r\n" + Closing));
}

TEST_F(Generation, APressBesideEveryRowChangesNothing) {
  AddStandardRows();
  Press(1, Qt::MiddleButton);  // selects NAME, changes nothing
  ASSERT_EQ(Fields->selectedItems().size(), 1);
  const QPoint below(Fields->viewport()->width() / 2, Fields->viewport()->height() - 3);
  ASSERT_EQ(Fields->itemAt(below), nullptr);
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    QTest::mouseClick(Fields->viewport(), button, {}, below);
    EXPECT_TRUE(Fields->selectedItems().isEmpty());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Flags(r), (std::pair{On, Off})) << "row " << r;
  }
}

TEST_F(Generation, EntriesKeepTheRowOrderCarryTheQuoteMarkerAndLoseTheKeyMark) {
  AddRow("* ID", " 整数(int)");
  AddRow("  名前", "*ワイド文字", "40");
  AddRow("  AGE", " 整数(Smallint)");
  AddRow("* CODE", "*固定長文字", "8");
  AddRow("  BORN", "*日付");
  Press(0, Qt::LeftButton);   // ID leaves the output; it stays a key field only by its mark
  Press(3, Qt::RightButton);  // CODE into the where clause
  Press(2, Qt::RightButton);  // AGE into the where clause as well
  Tick(0);
  Tick(1);
  Generate();
  EXPECT_EQ(Text(),
            Shown("FIELDS\r\n1:'名前', \r\n2:AGE, \r\n3:'CODE', \r\n4:'BORN'\r\n" + Closing +
                  "WHERE-LIST\r\nWHERE AGE = 0\r\n AND CODE = '0'\r\n" + Closing));
}

TEST_F(Generation, TickedFormatsExpandInListOrderWhateverOrderTheyWereTickedIn) {
  AddRow("  NO", " 整数(int)");
  Tick(2);
  Tick(0);
  ASSERT_EQ(Ticks(), "101");
  Generate();
  EXPECT_EQ(Text(), Shown("FIELDS\r\n1:NO\r\n" + Closing + "TABLE [] []\r\n" + Closing));
  Tick(1);
  Tick(0);
  ASSERT_EQ(Ticks(), "011");
  Generate();
  EXPECT_EQ(Text(), Shown("WHERE-LIST\r\n\r\n" + Closing + "TABLE [] []\r\n" + Closing));
}

TEST_F(Generation, ARunShowsItsTabAndTextOnTheSourcePanelAndKeepsTheTreesSelection) {
  AddStandardRows();
  Tick(2);
  QTreeWidget* tree = Find<QTreeWidget>(*Window, "trvMain");
  QTreeWidgetItem* formatNode = tree->topLevelItem(0)->child(1);
  ASSERT_EQ(S(formatNode->text(0)), "出力形式");
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->visualItemRect(formatNode).center());
  ASSERT_TRUE(Find<QWidget>(*Window, "pnlSub4")->isVisible());
  QTest::mouseClick(Find<QPushButton>(*Window, "btSrcMake"), Qt::LeftButton);

  EXPECT_TRUE(Find<QWidget>(*Window, "pnlSub6")->isVisible());
  EXPECT_FALSE(Find<QWidget>(*Window, "pnlSub4")->isVisible());
  EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{formatNode});
  EXPECT_EQ(Tabs->count(), 1);
  EXPECT_EQ(Tabs->currentIndex(), 0);
  EXPECT_EQ(TabText(0), "");  // no table was ever chosen
  EXPECT_EQ(Text(), Shown("TABLE [] []\r\n" + Closing));
}

TEST_F(Generation, TwoRunsForTheSameTableMakeTwoTabsEachWithItsOwnText) {
  AddStandardRows();
  Tick(0);
  Generate();
  Press(1, Qt::LeftButton);
  Generate();
  ASSERT_EQ(Tabs->count(), 2);
  EXPECT_EQ(TabText(0), TabText(1));
  EXPECT_EQ(Tabs->currentIndex(), 1);
  const std::string second = Shown("FIELDS\r\n1:ID, \r\n2:AGE\r\n" + Closing);
  EXPECT_EQ(Text(), second);

  // The user selects the first tab, then the second again, with the mouse.
  QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(0).center());
  ASSERT_EQ(Tabs->currentIndex(), 0);
  EXPECT_EQ(Text(), Shown("FIELDS\r\n1:ID, \r\n2:'NAME', \r\n3:AGE\r\n" + Closing));
  QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(1).center());
  EXPECT_EQ(Text(), second);

  // A run selects its own tab even when the user looks at another one.
  QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(0).center());
  Press(2, Qt::LeftButton);
  Generate();
  EXPECT_EQ(Tabs->count(), 3);
  EXPECT_EQ(Tabs->currentIndex(), 2);
  EXPECT_EQ(Text(), Shown("FIELDS\r\n1:ID\r\n" + Closing));
}

TEST_F(Generation, After64TabsEachRunReusesTheLastTabAndTheOthersKeepTheirTexts) {
  Tick(0);
  auto textOf = [](int Run) {
    return Shown("FIELDS\r\n1:F" + std::to_string(Run) + "\r\n" + Closing);
  };
  for (int run = 1; run <= 66; ++run) {
    SCOPED_TRACE(run);
    Fields->clear();  // a new table choice rebuilds the rows
    AddRow("  F" + std::to_string(run), " 整数(int)");
    Generate();
    ASSERT_EQ(Tabs->count(), std::min(run, 64));
    ASSERT_EQ(Tabs->currentIndex(), std::min(run, 64) - 1);
    ASSERT_EQ(Text(), textOf(run));
    if (run == 64 || run == 65) {
      for (int tab : {0, 31, 62, 63}) {
        Tabs->setCurrentIndex(tab);
        EXPECT_EQ(Text(), textOf(tab == 63 ? run : tab + 1)) << "tab " << tab;
      }
    }
  }
  Tabs->setCurrentIndex(62);
  EXPECT_EQ(Text(), textOf(63));
  Tabs->setCurrentIndex(63);
  EXPECT_EQ(Text(), textOf(66));
}

TEST_F(Generation, SelectAllAndClearAllFromTheListsMenu) {
  AddRow("  NO", " 整数(int)");
  Window->ShowPanel(3);
  Tick(1);
  ChooseFromMenu("miFormatChkOn");
  EXPECT_EQ(Ticks(), "111");
  QTest::mouseClick(Find<QPushButton>(*Window, "btSrcMake"), Qt::LeftButton);
  EXPECT_EQ(Text(), Shown("FIELDS\r\n1:NO\r\n" + Closing + "WHERE-LIST\r\n\r\n" + Closing +
                          "TABLE [] []\r\n" + Closing));

  Window->ShowPanel(3);
  Tick(2);
  ChooseFromMenu("miFormatChkOff");
  EXPECT_EQ(Ticks(), "000");
  QTest::mouseClick(Find<QPushButton>(*Window, "btSrcMake"), Qt::LeftButton);
  EXPECT_EQ(Tabs->count(), 2);
  EXPECT_EQ(Tabs->currentIndex(), 1);
  EXPECT_EQ(Text(), "");
  EXPECT_TRUE(Find<QWidget>(*Window, "pnlSub6")->isVisible());
  EXPECT_EQ(Progress->maximum(), 3);
  EXPECT_EQ(Progress->value(), 3);
}

TEST_F(Generation, WithoutFieldRowsFieldAndWhereLinesBecomeEmptyLines) {
  Tick(0);
  Tick(1);
  EXPECT_EQ(Progress->maximum(), 100);  // until the first run
  Generate();
  EXPECT_EQ(Text(), Shown("FIELDS\r\n\r\n" + Closing + "WHERE-LIST\r\n\r\n" + Closing));
  EXPECT_EQ(Tabs->count(), 1);
  EXPECT_EQ(Progress->minimum(), 0);
  EXPECT_EQ(Progress->maximum(), 3);
  EXPECT_EQ(Progress->value(), 3);
}

class GenerationWithoutFormats : public Generation {
protected:
  void AddFormats() override {}
};

TEST_F(GenerationWithoutFormats, AnEmptyFormatListGivesAnEmptyTextInANewTab) {
  AddStandardRows();
  ASSERT_EQ(Formats->count(), 0);
  Generate();
  EXPECT_EQ(Progress->minimum(), 0);
  EXPECT_EQ(Progress->maximum(), 0);
  EXPECT_EQ(Progress->value(), 0);
  EXPECT_EQ(Tabs->count(), 1);
  EXPECT_EQ(Text(), "");
  EXPECT_TRUE(Find<QWidget>(*Window, "pnlSub6")->isVisible());
}

// Besides the small formats, one too large to be read before the window
// shows: its title stands only at its end, its settings too.
class GenerationWithALargeFormat : public Generation {
protected:
  void AddFormats() override {
    AddTestFormats(Program);
    std::string large;
    for (int line = 0; line < 300; ++line) {
      large += "-- line " + std::to_string(line) + " of a large format, ###TABLE#\r\n";
    }
    large += "##F###Q####FIELD####Q###\r\n#TEXTQ=\"\r\n#TITLE=Large\r\n";
    WriteBytes(Program.Formats() + "/d.txt", large);
  }
};

TEST_F(GenerationWithALargeFormat, ItsBodyAndTitleFollowTheFirstPaintAndARunReadsThemFirst) {
  ASSERT_EQ(Formats->count(), 4);
  EXPECT_TRUE(QTest::qWaitFor([] { return !FormatBodiesPending(); }));
  EXPECT_EQ(S(Formats->item(3)->text()), "Large");
  EXPECT_EQ(FormatTable[3].LineCount, 301);

  // As before the first paint: the titles read, the bodies still to come.
  int32_t entries = 0;
  LoadFormatTitles(
      Program.Formats() + "/", [&](const std::string&) { return entries++; },
      [](const std::string&) {});
  ASSERT_TRUE(FormatBodiesPending());
  EXPECT_EQ(FormatTable[3].LineCount, 0);
  AddStandardRows();
  Tick(3);
  Generate();
  EXPECT_FALSE(FormatBodiesPending());
  const std::string text = Text();
  EXPECT_EQ(text.rfind("-- line 0 of a large format, ", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("-- line 299 of a large format, "), std::string::npos);
  EXPECT_NE(text.find("\"NAME\""), std::string::npos) << "its own quote text";
  EXPECT_EQ(S(Formats->item(3)->text()), "Large");
}

TEST_F(Generation, APressOfTheButtonDuringARunRunsAfterItInItsOwnTab) {
  AddRow("  NAME", "*文字");
  AddRow("  AGE", " 整数(int)");
  Tick(0);
  Tick(2);
  // The user's left press on AGE and a press of "ソース生成" wait in the
  // queue; the run's first turn of the message loop delivers them.
  int progressThen = -1;
  int tabsThen = -1;
  QMetaObject::invokeMethod(
      Window.get(),
      [&] {
        progressThen = Progress->value();
        tabsThen = Tabs->count();
        Press(1, Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(*Window, "btSrcMake"), Qt::LeftButton);
        EXPECT_EQ(Tabs->count(), 1) << "a second run started inside the first";
      },
      Qt::QueuedConnection);
  Generate();
  EXPECT_EQ(progressThen, 1);  // delivered after the first entry of the list
  EXPECT_EQ(tabsThen, 1);

  ASSERT_EQ(Tabs->count(), 2);
  EXPECT_EQ(Tabs->currentIndex(), 1);
  const std::string second =
      Shown("FIELDS\r\n1:'NAME'\r\n" + Closing + "TABLE [] []\r\n" + Closing);
  EXPECT_EQ(Text(), second);
  Tabs->setCurrentIndex(0);  // the first run's fields were taken before the press
  EXPECT_EQ(Text(),
            Shown("FIELDS\r\n1:'NAME', \r\n2:AGE\r\n" + Closing + "TABLE [] []\r\n" + Closing));
  EXPECT_EQ(Progress->value(), Progress->maximum());

  // The next press after both runs is an ordinary single run.
  Generate();
  EXPECT_EQ(Tabs->count(), 3);
  EXPECT_EQ(Text(), second);
}

TEST_F(Generation, TheResultPaneShowsEachLineOnceAndCopiesTheWholeText) {
  AddStandardRows();
  Tick(0);
  Tick(1);
  Generate();
  const std::string text =
      "FIELDS\r\n1:ID, \r\n2:'NAME', \r\n3:AGE\r\n" + Closing + "WHERE-LIST\r\n\r\n" + Closing;
  // One line per CR LF line, and one empty line after the last CR LF.
  ASSERT_EQ(Result->LineCount(), 9);
  auto line = [this](int Line) {
    return S(Result->TextRange(Result->LineStart(Line), Result->LineEnd(Line)));
  };
  EXPECT_EQ(line(2), "2:'NAME', ");
  EXPECT_EQ(line(6), "");
  EXPECT_EQ(line(8), "");
  EXPECT_FALSE(Result->toPlainText().contains(QLatin1Char('\r')));

  // Fixed pitch: every half-width character is as wide as any other.
  const QFontMetrics metrics(Result->font());
  for (QChar glyph : QStringLiteral("W-.0'")) {
    EXPECT_EQ(metrics.horizontalAdvance(glyph), metrics.horizontalAdvance(QLatin1Char('i')));
  }

  // Select all, copy: the clipboard holds the text with the platform's LF line ends.
  QTest::mouseClick(Result->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_EQ(QApplication::focusWidget(), Result);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(Result, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Result->SelectedText(), Result->toPlainText());
  QTest::keyClick(Result, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()), Shown(text));

  // Part of it, selected with the keys.
  QTest::keyClick(Result, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(Result, Qt::Key_Down);
  QTest::keyClick(Result, Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(Result, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()), "1:ID, ");
}

TEST_F(Generation, TheResultPaneIsReadOnly) {
  AddStandardRows();
  Tick(0);
  Generate();
  const QString shown = Result->toPlainText();
  QTest::mouseClick(Result->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_EQ(QApplication::focusWidget(), Result);
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  } keys[] = {
      {Qt::Key_X, Qt::NoModifier},         {Qt::Key_Space, Qt::NoModifier},
      {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Delete, Qt::NoModifier},
      {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_V, Qt::ControlModifier},
      {Qt::Key_Insert, Qt::ShiftModifier}, {Qt::Key_Z, Qt::ControlModifier},
      {Qt::Key_A, Qt::ControlModifier},  // the rest with all of it selected
      {Qt::Key_X, Qt::ControlModifier},    {Qt::Key_Delete, Qt::ShiftModifier},
      {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_V, Qt::ControlModifier},
      {Qt::Key_Y, Qt::ShiftModifier},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(testing::Message() << "key " << key.Key << " with " << key.Modifiers.toInt());
    QTest::keyClick(QApplication::focusWidget(), key.Key, key.Modifiers);
    EXPECT_EQ(Result->toPlainText(), shown);
  }
  QTest::keyClicks(Result, QStringLiteral("typed"));
  QTest::sendKeyEvent(QTest::Click, Result, Qt::Key_unknown, QStringLiteral("入"), Qt::NoModifier);
  EXPECT_EQ(Result->toPlainText(), shown);
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()), "pasted");  // nothing was cut
}

TEST_F(Generation, ANewTextShowsFromItsFirstLineWithTheCaretAtItsStart) {
  for (int i = 0; i < 300; ++i) AddRow("  " + std::string(150, 'N') + std::to_string(i), "*文字");
  Tick(0);
  Generate();
  const QString first = Result->toPlainText();
  Window->ShowPanel(2);
  Press(0, Qt::LeftButton);  // the second run leaves the first field out
  Generate();
  ASSERT_EQ(Tabs->count(), 2);
  const QString second = Result->toPlainText();
  ASSERT_NE(first, second);
  QScrollBar* down = Result->verticalScrollBar();
  QScrollBar* across = Result->horizontalScrollBar();
  auto scrollAway = [&] {
    QTest::mouseClick(Result->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClick(Result, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(Result, Qt::Key_Up, Qt::ShiftModifier);
    across->setValue(across->maximum());
    ASSERT_GT(down->value(), 0);
    ASSERT_GT(across->value(), 0);
    ASSERT_GT(Result->FirstVisibleLine(), 0);
    ASSERT_TRUE(Result->HasSelection());
  };
  auto atStart = [&](const QString& Text) {
    EXPECT_EQ(Result->toPlainText(), Text);
    EXPECT_EQ(down->value(), 0);
    EXPECT_EQ(across->value(), 0);
    EXPECT_EQ(Result->CaretPosition(), 0);
    EXPECT_EQ(Result->AnchorPosition(), 0);
    EXPECT_FALSE(Result->HasSelection());
    EXPECT_EQ(Result->FirstVisibleLine(), 0);
    EXPECT_EQ(Result->LineOf(Result->PositionAt(QPoint(2, 2))), 0);
  };
  scrollAway();
  QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(0).center());
  atStart(first);
  scrollAway();
  QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(1).center());
  atStart(second);
  scrollAway();
  Window->ShowPanel(3);
  QTest::mouseClick(Find<QPushButton>(*Window, "btSrcMake"), Qt::LeftButton);
  ASSERT_EQ(Tabs->count(), 3);
  atStart(second);

  // The lines are laid out in the pane's own font.
  const QFontMetrics metrics(Result->font());
  EXPECT_EQ(Result->CharacterRect(Result->LineStart(1)).top() - Result->CharacterRect(0).top(),
            metrics.lineSpacing());
  EXPECT_EQ(Result->CharacterRect(6).left() - Result->CharacterRect(0).left(),
            metrics.horizontalAdvance(QStringLiteral("FIELDS")));
}

// Keys of the window that are also the pane's own, as the window may gain them.
TEST_F(Generation, WithTheFocusTheResultPaneKeepsItsKeysFromTheWindowsShortcuts) {
  AddStandardRows();
  Tick(0);
  Generate();
  const QString shown = Result->toPlainText();
  int taken = 0;
  const QKeySequence keys[] = {QKeySequence::SelectAll,
                               QKeySequence::Copy,
                               QKeySequence(Qt::CTRL | Qt::Key_F),
                               QKeySequence(Qt::CTRL | Qt::Key_S),
                               QKeySequence(Qt::Key_F3),
                               QKeySequence(Qt::Key_Escape)};
  for (const QKeySequence& sequence : keys) {
    auto* shortcut = new QAction(Window.get());  // owned by the window
    shortcut->setShortcut(sequence);
    shortcut->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QAction::triggered, [&taken] { ++taken; });
    Window->addAction(shortcut);
  }
  auto focusPane = [this] {
    QTest::mouseClick(Result->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(QApplication::focusWidget(), Result);
  };
  auto press = [](Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Key, Modifiers);
  };

  focusPane();
  QGuiApplication::clipboard()->clear();
  press(Qt::Key_A, Qt::ControlModifier);
  press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
  EXPECT_EQ(taken, 0);

  // Ctrl+F opens the find bar with the focus in its text box; F3 finds the
  // next match; Escape closes the bar and gives the focus back to the pane.
  press(Qt::Key_F, Qt::ControlModifier);
  QWidget* box = QApplication::focusWidget();
  ASSERT_NE(box, Result);
  ASSERT_TRUE(Result->isAncestorOf(box));
  QTest::keyClicks(box, QStringLiteral(", "));  // after "1:ID" and "2:'NAME'"
  EXPECT_EQ(S(Result->SelectedText()), ", ");
  const int match = Result->CaretPosition();
  press(Qt::Key_F3);
  EXPECT_EQ(S(Result->SelectedText()), ", ");
  EXPECT_NE(Result->CaretPosition(), match);
  press(Qt::Key_Escape);
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), Result);
  press(Qt::Key_F3);
  EXPECT_EQ(Result->CaretPosition(), match);
  EXPECT_EQ(taken, 0);

  // Ctrl+S asks for a file (the script cancels it).
  press(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(Dialogs.FileRequests.size(), 1u);
  EXPECT_EQ(Dialogs.FileRequests[0].Accept, QFileDialog::AcceptSave);
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(Result->toPlainText(), shown);

  // Elsewhere in the window the same keys are the window's.
  Tabs->setFocus();
  for (const QKeySequence& sequence : keys) QTest::keySequence(Tabs, sequence);
  EXPECT_EQ(taken, static_cast<int>(std::size(keys)));
}

// F5, the window's reload, works from the source panel wherever the focus
// is: it is not one of the pane's own keys.
TEST_F(Generation, F5ReloadsTheFormatsFromTheSourcePanel) {
  Tick(0);
  Generate();
  QWidget* const holders[] = {Tabs, Find<QWidget>(*Window, "trvMain"), Result};
  int formats = Formats->count();
  for (QWidget* holder : holders) {
    SCOPED_TRACE(S(holder->objectName()));
    holder->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), holder);
    Program.AddFormat("new" + std::to_string(formats) + ".txt", "New");
    QTest::keyClick(holder, Qt::Key_F5);
    EXPECT_EQ(Formats->count(), ++formats);
  }
}

}  // namespace
