// SPDX-License-Identifier: Apache-2.0
// Outside a Japanese locale the window speaks English: no widget of the main
// window (every panel, menu, action, header, list entry, tool tip and status
// text), the version dialog, the login dialog, the format editor with its
// find bar and problems, and the message boxes shows a Japanese character,
// except user data (table and field names, template titles and text). The
// English texts fit their controls at the shipped font. This program runs
// under en_US.UTF-8 and under C.UTF-8 (tests/ui/CMakeLists.txt).
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ConnectWindowTestSupport.h"
#include "JapaneseText.h"
#include "LoginDialog.h"
#include "SourceFindBar.h"
#include "SourceView.h"
#include "SqliteTestSupport.h"
#include "UnitFormat.h"
#include "UnitVer.h"
#include "UserLanguage.h"

namespace {

using namespace connect_test;

// Works on UTF-16 code units, so a character outside the basic plane is tested as its two
// surrogates, one at a time. The first hit ends the search; an empty text gives false.
bool HasJapanese(const QString& Text) {
  for (QChar ch : Text) {
    if (test_support::IsJapanese(ch.unicode())) return true;
  }
  return false;
}

// One shown text and where it is.
struct Shown {
  std::string Where;
  QString Text;
};

// Item views whose entries are user data: their items are not looked at
// (their headers are). The value lists the user-data columns; empty: all.
const std::map<QString, std::set<int>>& UserDataViews() {
  // The key is the widget's object name, and a lookup has three outcomes in TextsOf: no entry
  // means that everything is checked, an empty set that no item is, and a set with numbers that
  // only those columns are left out. For lvField column 0 is skipped while its other columns are
  // still checked. Renaming a listed widget without changing its key here would put its user data
  // under the check.
  static const std::map<QString, std::set<int>> views = {
      {QStringLiteral("cbOutList"), {}},  // template titles
      {QStringLiteral("cbTable"), {}},    // table names
      {QStringLiteral("lvField"), {0}},   // field names
      {QStringLiteral("tcPage"), {}},     // table names of the result tabs
      {QStringLiteral("meFormat"), {}},   // template text
      {QStringLiteral("meFormatPreview"), {}}, {QStringLiteral("meSQL"), {}},  // generated text
  };
  return views;
}

// Falls back to the class name, so that a finding in an unnamed widget or action still says what
// kind of object it was.
std::string NameOf(const QObject& Object) {
  return Object.objectName().isEmpty() ? Object.metaObject()->className() : S(Object.objectName());
}

// Adds the horizontal headers and then the items of one model to Out. UserColumns is null when the
// view holds no user data at all; an empty set is the opposite case.
void AddModelTexts(const QAbstractItemModel& Model, const std::string& Where,
                   const std::set<int>* UserColumns, std::vector<Shown>& Out) {
  // The headers come before the early return below because they are the program's own texts even
  // where every item is user data.
  for (int column = 0; column < Model.columnCount(); ++column) {
    Out.push_back({Where + " header " + std::to_string(column),
                   Model.headerData(column, Qt::Horizontal).toString()});
  }
  if (UserColumns != nullptr && UserColumns->empty()) return;
  // A std::function rather than a plain auto lambda, since the body calls itself by name for the
  // child rows.
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& Parent) {
    for (int row = 0; row < Model.rowCount(Parent); ++row) {
      for (int column = 0; column < Model.columnCount(Parent); ++column) {
        if (UserColumns != nullptr && UserColumns->count(column) != 0) continue;
        const QModelIndex index = Model.index(row, column, Parent);
        // An item without a tool tip yields an invalid value, which turns into an empty string and
        // can never count as Japanese.
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
          Out.push_back({Where + " item column " + std::to_string(column),
                         Model.data(index, role).toString()});
        }
        // By the convention of Qt's models children hang under column 0, so descending from the
        // other columns too could only visit the same rows again.
        if (column == 0) walk(index);
      }
    }
  };
  walk(QModelIndex());
}

// Every text Root and its children show.
std::vector<Shown> TextsOf(const QWidget& Root) {
  // findChildren leaves out Root itself, so it is put in first. Visibility plays no part: hidden
  // panels and dialogs never shown are read as well. A text may be collected more than once, which
  // does no harm because the list is only searched for Japanese.
  std::vector<Shown> out;
  QList<const QWidget*> widgets{&Root};
  for (const QWidget* child : Root.findChildren<QWidget*>()) widgets << child;
  for (const QWidget* widget : widgets) {
    const std::string name = NameOf(*widget);
    const auto data = UserDataViews().find(widget->objectName());
    // Points into the static map, so it stays valid for the whole call. For combo boxes, tab bars
    // and text panes only null or not null matters; the column numbers count just for item views.
    const std::set<int>* userColumns = data != UserDataViews().end() ? &data->second : nullptr;
    out.push_back({name + " window title", widget->windowTitle()});
    out.push_back({name + " tool tip", widget->toolTip()});
    out.push_back({name + " status tip", widget->statusTip()});
    out.push_back({name + " what's this", widget->whatsThis()});
    out.push_back({name + " accessible name", widget->accessibleName()});
    out.push_back({name + " accessible description", widget->accessibleDescription()});
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      out.push_back({name, label->text()});
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      out.push_back({name, button->text()});
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
      // Only the placeholder is taken, as the content of an input line is what the user or the
      // test typed.
      out.push_back({name + " placeholder", edit->placeholderText()});
    } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
      out.push_back({name, box->title()});
    } else if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
      out.push_back({name, menu->title()});
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
      if (userColumns == nullptr) {
        for (int i = 0; i < combo->count(); ++i) out.push_back({name, combo->itemText(i)});
      }
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
      if (userColumns == nullptr) {
        for (int i = 0; i < tabs->count(); ++i) out.push_back({name, tabs->tabText(i)});
      }
    } else if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
      if (userColumns == nullptr) out.push_back({name, text->toPlainText()});
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
      if (userColumns == nullptr) out.push_back({name, plain->toPlainText()});
    } else if (const auto* bar = qobject_cast<const QStatusBar*>(widget)) {
      out.push_back({name + " message", bar->currentMessage()});
    }
    // A separate test and not another branch of the chain above, so an item view is reached
    // whatever the chain did. Header views are left out because they share the model of the view
    // they belong to: under the header's own name the lookup in UserDataViews would miss, and the
    // field names would be checked as program texts.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
      // A combo box's list shows its entries, looked at above.
      if (view->model() != nullptr && !view->inherits("QComboBoxListView") &&
          qobject_cast<const QHeaderView*>(view) == nullptr) {
        AddModelTexts(*view->model(), name, userColumns, out);
      }
    }
    for (const QAction* action : widget->actions()) {
      const std::string where = name + " action " + NameOf(*action);
      out.push_back({where, action->text()});
      out.push_back({where + " tool tip", action->toolTip()});
      out.push_back({where + " status tip", action->statusTip()});
      out.push_back({where + " shortcut", action->shortcut().toString()});
      // A submenu need not be a child of Root, so it is followed through its action, with the same
      // function and thus to any depth.
      if (action->menu() != nullptr) {
        for (const Shown& text : TextsOf(*action->menu())) out.push_back(text);
      }
    }
  }
  // Catches actions that belong to Root as objects but were not added to any widget, which the
  // loop over widget->actions() cannot see.
  for (const QAction* action : Root.findChildren<QAction*>()) {
    const std::string where = "action " + NameOf(*action);
    out.push_back({where, action->text()});
    out.push_back({where + " tool tip", action->toolTip()});
    out.push_back({where + " icon text", action->iconText()});
  }
  return out;
}

// The Japanese texts of Texts.
std::vector<std::string> Japanese(const std::vector<Shown>& Texts) {
  // Keeps the place with the text, so that one failing test names every spot to translate.
  std::vector<std::string> found;
  for (const Shown& text : Texts) {
    if (HasJapanese(text.Text)) {
      found.push_back(text.Where + ": " + S(text.Text));
    }
  }
  return found;
}

// Starts each entry on a new indented line below the test's failure message; no entries give an
// empty text.
std::string Joined(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += "\n  " + line;
  return text;
}

// The text a control shows without its mnemonic marks.
QString Plain(QString Text) {
  // Removes an ampersand only when another character follows that is not an ampersand. "&Open"
  // becomes "Open"; in "A && B" the first mark stays and the second goes, leaving "A & B", which
  // is what the control paints.
  Text.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
  return Text;
}

// The controls of the panels placed by position whose text does not fit
// them or that overlap a sibling.
std::vector<std::string> LayoutFaults(const QWidget& Panel) {
  // Looks at direct children only, because geometry() is relative to the parent and can be
  // compared between siblings alone.
  std::vector<std::string> faults;
  std::vector<const QWidget*> placed;
  for (const QWidget* child : Panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // isHidden, not !isVisible: a child of a panel that is not on show is invisible without being
    // hidden, and it must still be measured.
    if (!child->isHidden()) placed.push_back(child);
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    const QWidget* child = placed[i];
    const QFontMetrics metrics(child->font());
    if (const auto* label = qobject_cast<const QLabel*>(child)) {
      // The text is measured in the label's own font and held against contentsRect, which leaves
      // out the frame and margins.
      const int needed = metrics.horizontalAdvance(Plain(label->text()));
      if (needed > label->contentsRect().width()) {
        faults.push_back(NameOf(*label) + " \"" + S(label->text()) + "\" needs " +
                         std::to_string(needed) + " px, has " +
                         std::to_string(label->contentsRect().width()));
      }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
      // The size hint also covers the indicator of a check box or radio button. A push button is
      // reckoned again from its parts: a text of 60 px with a margin of 6 and a frame of 2 needs
      // 60 + 6 + 2 * 2 = 70.
      int needed = button->sizeHint().width();
      if (qobject_cast<const QPushButton*>(button) != nullptr) {
        // The style's least width of a push button is no need of the text.
        needed = metrics.horizontalAdvance(Plain(button->text())) +
                 button->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
      }
      if (needed > button->width()) {
        faults.push_back(NameOf(*button) + " \"" + S(button->text()) + "\" needs " +
                         std::to_string(needed) + " px, has " + std::to_string(button->width()));
      }
    } else if (const auto* combo = qobject_cast<const QComboBox*>(child)) {
      if (combo->sizeHint().width() > combo->width()) {
        faults.push_back(NameOf(*combo) + " needs " + std::to_string(combo->sizeHint().width()) +
                         " px, has " + std::to_string(combo->width()));
      }
    }
    // Compares with the earlier children only, so each pair is reported once. Controls that merely
    // touch pass: one at x 0 with width 10 and one starting at x 10 share no pixel.
    for (size_t j = 0; j < i; ++j) {
      if (placed[j]->geometry().intersects(child->geometry())) {
        faults.push_back(NameOf(*child) + " overlaps " + NameOf(*placed[j]));
      }
    }
  }
  return faults;
}

// Every test gets a fresh window that is open but not connected; those that need a connection call
// one of the two helpers. The tests gather texts or faults in a list and judge it at the end, so
// one run reports all findings together.
class WindowLanguage : public ConnectWindow {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the texts are never judged
    // under the wrong language.
    ASSERT_EQ(platform::UserLanguage(), platform::TLanguage::English);
    // Must come before ConnectAndGenerate, which ticks the first entry of the format list and so
    // needs at least one format.
    Program.AddFormats(2);
    Open();
  }

  // Kind 4 with a file DSN for the test database.
  void ConnectFileDsn() const {
    // Checks nothing about the outcome, since one test ends this connect on purpose while the
    // login is up. Callers that need the connection look at Errors() themselves.
    const std::string dsn = Database / "test.dsn";
    WriteBytes(dsn,
               "[ODBC]\r\nDRIVER=SQLite3\r\nDatabase=" + Database.Path() + "\r\nNoCreat=1\r\n");
    UseKind(4);
    Type("edDSN", dsn);
    PressConnect();
  }

  // Brings the window to the state with the most text: connected, a table chosen, its fields
  // listed and one source generated. The ASSERT macros return from the function they stand in,
  // which is why it returns void.
  void ConnectAndGenerate() {
    ConnectFileDsn();
    // The message after << is evaluated only on failure, so Errors()[0] is not reached with an
    // empty list.
    ASSERT_TRUE(Errors().empty()) << Errors()[0];
    ChooseTable("every_type");
    ASSERT_FALSE(Rows().empty());
    Window->ShowPanel(3);
    Control<QListWidget>("cbOutList")->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(Control<QPushButton>("btSrcMake"), Qt::LeftButton);
    // One table with one ticked format gives one result tab, which proves that the generation ran
    // and panel 5 has content.
    ASSERT_EQ(Control<QTabBar>("tcPage")->count(), 1);
  }

  // GoogleTest builds a new fixture object for each test, so no test sees a database another one
  // has used.
  db_test::SqliteDatabase Database{"sqlite_schema.sql"};
};

TEST_F(WindowLanguage, NoPanelOfTheMainWindowShowsJapanese) {
  std::vector<Shown> texts = TextsOf(*Window);  // before a connection
  ConnectAndGenerate();
  // Every panel shown once, the field flags toggled, the find bar opened
  // with each status.
  for (int panel : {0, 1, 2, 3, 5}) {
    // The texts are read again for each panel because labels and status texts may change with the
    // panel on show; the events the switch posted are handled first.
    Window->ShowPanel(panel);
    QCoreApplication::processEvents();
    for (const Shown& text : TextsOf(*Window)) texts.push_back(text);
  }
  QTreeWidget* fields = Control<QTreeWidget>("lvField");
  ASSERT_GT(fields->topLevelItemCount(), 0);
  fields->setCurrentItem(fields->topLevelItem(0));
  Window->ShowPanel(2);
  // Taken after panel 2 is shown, and in viewport coordinates, which is why the mouse events go to
  // the viewport and not to the tree itself.
  const QRect row = fields->visualItemRect(fields->topLevelItem(0));
  QTest::mousePress(fields->viewport(), Qt::RightButton, {}, row.center());
  QTest::mouseRelease(fields->viewport(), Qt::RightButton, {}, row.center());
  // The window's texts are not collected again after this toggle, so the exact comparison is what
  // covers the changed flag text.
  EXPECT_EQ(S(fields->topLevelItem(0)->text(4)), "Output");
  Window->ShowPanel(5);
  auto* pane = Control<TSourceView>("meSQL");
  // The key press goes to the pane and opens its find bar, whose input line the next step looks
  // up.
  pane->setFocus();
  QTest::keyClick(pane, Qt::Key_F, Qt::ControlModifier);
  QLineEdit* find = Find<QLineEdit>(*pane->FindBar(), "edFind");
  for (const QString& what : {QStringLiteral("no such text"), QStringLiteral("INSERT")}) {
    find->setText(what);
    // Two searches forwards and one backwards; the texts are read after the third, so each round
    // adds the status that the last key left.
    QTest::keyClick(find, Qt::Key_Return);
    QTest::keyClick(find, Qt::Key_Return);
    QTest::keyClick(find, Qt::Key_Return, Qt::ShiftModifier);
    for (const Shown& text : TextsOf(*pane->FindBar())) texts.push_back(text);
  }
  // An empty status would pass the search for Japanese without having shown anything.
  EXPECT_FALSE(pane->FindBar()->Status().isEmpty());
  // The menus the window makes when asked for.
  const std::unique_ptr<QMenu> menu = pane->CreateContextMenu();
  // The menu is owned by this test through the unique_ptr, so it is read on its own and not as
  // part of the window.
  for (const Shown& text : TextsOf(*menu)) texts.push_back(text);
  // The status texts of a connection that fails and of its closing.
  UseDirect("Provider=MSDASQL.1;Extended Properties=\"DRIVER=No such driver\"");
  // The connection string names a driver that does not exist, so this attempt has to fail, and it
  // replaces the connection made above.
  PressConnect();
  EXPECT_FALSE(Errors().empty());
  texts.push_back(
      {"stbInfoPanel0 after a failed connect", Control<QLabel>("stbInfoPanel0")->text()});
  EXPECT_EQ(Panel(0), "Connection error");

  const std::vector<std::string> japanese = Japanese(texts);
  EXPECT_TRUE(japanese.empty()) << Joined(japanese);
  EXPECT_EQ(S(Window->windowTitle()), "Sorvane");
}

TEST_F(WindowLanguage, TheEnglishTextsFitTheirControls) {
  // Measured after connecting, because the status panels and the field list hold their full texts
  // only then.
  ConnectAndGenerate();
  std::vector<std::string> faults;
  for (const char* panel : {"pnlSub2", "Panel1", "Panel6", "Panel8"}) {
    for (const std::string& fault : LayoutFaults(*Control<QWidget>(panel))) {
      faults.push_back(std::string(panel) + ": " + fault);
    }
  }
  // The headers of the field list, the tree's captions, the status panels.
  QTreeWidget* fields = Control<QTreeWidget>("lvField");
  const QFontMetrics header(fields->header()->font());
  for (int column = 0; column < fields->columnCount(); ++column) {
    const QString text = fields->headerItem()->text(column);
    // A header of 50 px thus needs a section of at least 58. The width comes from the font of the
    // header, which may differ from that of the list.
    const int needed = header.horizontalAdvance(text) + 8;
    if (needed > fields->header()->sectionSize(column)) {
      faults.push_back("lvField header \"" + S(text) + "\" needs " + std::to_string(needed));
    }
  }
  QTreeWidget* tree = Control<QTreeWidget>("trvMain");
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    // The left edge includes the node's indentation, so deeper nodes have less room. A node at 40
    // with an icon of 16 and a text of 100 ends at 40 + 16 + 8 + 100 = 164, which must not exceed
    // the viewport's width.
    const QRect place = tree->visualItemRect(*it);
    const int right = place.left() + tree->iconSize().width() + 8 +
                      QFontMetrics(tree->font()).horizontalAdvance((*it)->text(0));
    if (right > tree->viewport()->width()) faults.push_back("tree node " + S((*it)->text(0)));
  }
  for (const char* name : {"stbInfoPanel0", "stbInfoPanel1", "stbInfoPanel2"}) {
    const QLabel* panel = Control<QLabel>(name);
    if (QFontMetrics(panel->font()).horizontalAdvance(panel->text()) >
        panel->contentsRect().width()) {
      faults.push_back(std::string(name) + " \"" + S(panel->text()) + "\"");
    }
  }
  // The longest status texts of the connection.
  const QLabel* state = Control<QLabel>("stbInfoPanel0");
  // These texts are not on the label at this moment, so they are measured as constants. They have
  // to be kept the same as the program's own, or the check measures something that is never shown.
  for (const char* text : {"Connection error", "Connecting...", "Closing the connection..."}) {
    if (QFontMetrics(state->font()).horizontalAdvance(QString::fromLatin1(text)) >
        state->contentsRect().width()) {
      faults.push_back(std::string("stbInfoPanel0 \"") + text + "\"");
    }
  }
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

TEST_F(WindowLanguage, TheDialogsAndTheEditorShowNoJapanese) {
  std::vector<Shown> texts;
  TFormVer version;
  // The dialog has to be up before cursorRect and height() below give its real layout.
  version.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&version));
  for (const Shown& text : TextsOf(version)) texts.push_back(text);
  EXPECT_EQ(S(version.windowTitle()), "About Sorvane");
  // All 15 lines of the English text show inside the dialog, as the Japanese do.
  const auto* memo = Find<QTextEdit>(version, "Memo1");
  const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
  // Fatal, because the next lines index entries 8 and 14 of the list.
  ASSERT_EQ(lines.size(), 15);
  EXPECT_TRUE(lines[8].contains(QLatin1String("Sorvane")));
  EXPECT_EQ(S(lines[14]), "    V1.0  2003/10/7");
  const QRect last = memo->cursorRect(QTextCursor(memo->document()->lastBlock()));
  // The cursor's rectangle is in viewport coordinates and is mapped to the dialog before
  // comparing: a bottom of 200 in a viewport 10 below the dialog's top counts as 210.
  EXPECT_LE(memo->viewport()->mapTo(&version, last.bottomLeft()).y(), version.height());
  for (const QString& line : lines) {
    EXPECT_LE(QFontMetrics(memo->font()).horizontalAdvance(line), version.width()) << S(line);
  }

  // Never shown, since its texts are set on the widgets already and TextsOf does not ask for
  // visibility.
  TLoginDialog login(QStringLiteral("someone"));
  for (const Shown& text : TextsOf(login)) texts.push_back(text);

  // The editor on a template with a problem, its find bar showing "not found".
  const std::string path = Program.Formats() + "/b.txt";
  // The file is written before the editor is made, which gets only the path. The unknown #NOSUCH
  // line is there to give the problem list an entry.
  WriteBytes(path, "#TITLE=Format B\n#NOSUCH=1\nSELECT ###FIELD# FROM ###TABLE#\n");
  TFormFormat editor(path);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  // Without an entry the wording of the problems would go unchecked and the test would still pass.
  ASSERT_GT(Find<QTreeWidget>(editor, "lvProblem")->topLevelItemCount(), 0);
  Find<QAction>(editor, "miFormatFind")->trigger();
  Find<QLineEdit>(editor, "edFind")->setText(QStringLiteral("no such text"));
  Find<QAction>(editor, "miFormatFindNext")->trigger();
  // Makes sure that a "not found" status is really among the texts read next.
  EXPECT_FALSE(Find<QLabel>(editor, "lbFindStatus")->text().isEmpty());
  for (const Shown& text : TextsOf(editor)) texts.push_back(text);
  for (const Shown& text : TextsOf(*Window)) texts.push_back(text);

  const std::vector<std::string> japanese = Japanese(texts);
  EXPECT_TRUE(japanese.empty()) << Joined(japanese);
}

TEST_F(WindowLanguage, TheMessageBoxesShowNoJapanese) {
  std::vector<Shown> texts;
  // The window's notices: a format to edit that is not chosen, a connect
  // that the window's closing during the login ends.
  Find<QAction>(*Window, "miFormatEdit")->trigger();
  // Makes the connect ask for a login, which the script below needs in order to run.
  Control<QCheckBox>("cbLogin")->setChecked(true);
  {
    // The script lives to the end of this block, so the connect has to happen inside it. The close
    // is posted with a zero timer and not called directly: it runs from the event loop after the
    // script has returned. Window is the timer's context, so the call is dropped if the window is
    // gone by then.
    LoginScript login([this](TLoginDialog&) {
      QTimer::singleShot(0, Window.get(), [this] { Window->close(); });
      return true;
    });
    ConnectFileDsn();
  }
  for (const Message& message : Dialogs.Messages)
    texts.push_back({"message box", QString::fromStdString(message.Text)});
  // One message for each of the two notices; a missing one would leave its text unchecked.
  EXPECT_EQ(Dialogs.Messages.size(), 2u);

  // Real boxes: their buttons too. Each is looked at and answered once it is up.
  dialogs::SetMessageHandler({});
  // Has to be called before the box is opened: the call that opens it blocks, and the timer fires
  // in the box's own event loop. The active modal widget is then the box, whose texts include
  // those of its buttons.
  const auto lookAndClose = [&texts] {
    QTimer::singleShot(0, [&texts] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      for (const Shown& text : TextsOf(*box)) texts.push_back(text);
      box->reject();
      if (box->isVisible()) box->done(0);
    });
  };
  lookAndClose();
  dialogs::ShowMessage(QStringLiteral("x"));
  lookAndClose();
  dialogs::AskYesNo(QStringLiteral("x"));
  lookAndClose();
  dialogs::AskSaveChanges(QStringLiteral("x"));
  {
    // The question of an editor closed with changes.
    const std::string path = Program.Formats() + "/a.txt";
    auto editor = std::make_unique<TFormFormat>(path);
    editor->show();
    // Typing makes the document changed, which is what causes the question on closing.
    QTest::keyClicks(Find<QPlainTextEdit>(*editor, "meFormat"), QStringLiteral("-- more"));
    QString asked;
    // Answers in place of a real box and keeps the question. Discard closes the editor without
    // saving, so a.txt stays as it was.
    const dialogs::SaveChoiceHandler old = dialogs::SetSaveChoiceHandler([&](const QString& Text) {
      asked = Text;
      return dialogs::SaveChoice::Discard;
    });
    editor->close();
    // The handler refers to the local variable asked, so it must not stay installed beyond this
    // block.
    dialogs::SetSaveChoiceHandler(old);
    texts.push_back({"the question on closing a changed editor", asked});
    EXPECT_EQ(S(asked), "Save the changes to a.txt?");
  }
  const std::vector<std::string> japanese = Japanese(texts);
  EXPECT_TRUE(japanese.empty()) << Joined(japanese);
}

}  // namespace
