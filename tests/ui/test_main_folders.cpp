// SPDX-License-Identifier: Apache-2.0
// The window of an installed program, which keeps its settings and templates
// in the user's folders, and the two format folder commands: reload the
// formats (F5) and open the folder in the desktop's file manager.
#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SourceView.h"
#include "UiTestSupport.h"
#include "UnitMkSql.h"

namespace {

using namespace ui_test;
namespace fs = std::filesystem;

// The tests build a temporary program tree, open the main window over it, run the commands by key,
// click or action, and compare the format list with the files on disk and the saved settings. A
// template's #TITLE= line supplies its text in the list, and the list follows the order of the
// file names. InstalledWindow redirects the home folder and expects shipped templates to be copied
// there, while FormatCommands works on a folder beside the program. In both, a dialog script
// collects messages, so a test can also require that none appeared.
std::string Template(const std::string& Title, const std::string& Body = "BODY") {
  return "#TITLE=" + Title + "\r\n" + Body + "\r\n";
}

// Receives the URLs that QDesktopServices would hand to the file manager.
class FolderOpener : public QObject {
  Q_OBJECT
public:
  // Qt calls the slot by its name at run time, so Open must remain a slot of a Q_OBJECT class and
  // the .moc include at the end of the file is required.
  FolderOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  FolderOpener(const FolderOpener&) = delete;
  FolderOpener& operator=(const FolderOpener&) = delete;
  // The handler applies to the whole process, so it is withdrawn here and later tests get the
  // normal handling of file URLs back.
  ~FolderOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

  std::vector<QUrl> Opened;

public slots:
  void Open(const QUrl& Url) { Opened.push_back(Url); }
};

// An installed program in a temporary folder: <root>/usr/bin/sorvane with no
// format folder beside it, the shipped templates in
// <root>/usr/share/sorvane/format/, and a home folder without XDG variables.
class InstalledWindow : public ::testing::Test {
protected:
  InstalledWindow() {
    fs::create_directories(Root / "usr/bin");
    fs::create_directories(Shipped());
    fs::create_directories(Home());
    Ship("a.txt", Template("Format A"));
    Ship("b.txt", Template("Format B"));
    Ship("c.txt", Template("Format C"));
  }

  // The fixture creates no file at this path; the window is only given the path.
  std::string Exe() const { return Root / "usr/bin/sorvane"; }
  // Ends in a slash, because callers append file names directly.
  std::string Shipped() const { return Root / "usr/share/sorvane/format/"; }
  std::string Home() const { return Root / "home"; }
  std::string ConfigFolder() const { return Home() + "/.config/sorvane"; }
  std::string Settings() const { return ConfigFolder() + "/sorvane.ini"; }
  std::string UserFormats() const { return Home() + "/.local/share/sorvane/format/"; }
  void Ship(const std::string& Name, const std::string& Bytes) const {
    WriteBytes(Shipped() + Name, Bytes);
  }

  // Not done in SetUp, so that a test can change files or the environment first and can open the
  // window a second time.
  void Open() {
    // The application object must exist before any widget is created.
    App();
    Window = std::make_unique<TFormMain>(Exe());
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // The list belongs to the window, so this pointer is invalid after CloseAndEnd until Open sets
    // it again.
    Formats = Find<QListWidget>(*Window, "cbOutList");
  }
  void CloseAndEnd() {
    Window->close();
    Window.reset();
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int i = 0; i < Formats->count(); ++i) titles.push_back(S(Formats->item(i)->text()));
    return titles;
  }

  // Must stay the first member: members are initialised in declaration order, and HomeEnv calls
  // Home(), which reads Root. In reverse, the window is destroyed before the variables are
  // restored and the folder goes.
  TempFolder Root;
  ScopedEnv HomeEnv{"HOME", Home()};
  ScopedEnv ConfigEnv{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv DataEnv{"XDG_DATA_HOME", std::nullopt};
  DialogScript Dialogs;
  std::unique_ptr<TFormMain> Window;
  QListWidget* Formats = nullptr;
};

TEST_F(InstalledWindow, ShowsTheShippedFormatsAndKeepsItsSettingsInTheUsersFolder) {
  Open();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Format A", "Format B", "Format C"}));
  EXPECT_TRUE(fs::exists(UserFormats() + "b.txt"));
  Formats->item(1)->setCheckState(Qt::Checked);
  Find<QLineEdit>(*Window, "edServer")->setText(QStringLiteral("db-host"));
  CloseAndEnd();

  // The streamed text is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages.front().Text;
  ASSERT_TRUE(fs::exists(Settings()));
  EXPECT_EQ(settings_test::ModeOf(Settings()), 0600u);
  EXPECT_EQ(settings_test::ModeOf(ConfigFolder()), 0700u);
  // One character per list position: only the second of the three formats is ticked, which gives
  // 010.
  EXPECT_EQ(ReadSettings(Settings())->Format(), "010");
  EXPECT_FALSE(fs::exists(Root / "usr/bin/sorvane.ini"));
  EXPECT_FALSE(fs::exists(Root / "usr/share/sorvane/sorvane.ini"));

  // The next start reads them back, and the user's changed template stays.
  WriteBytes(UserFormats() + "a.txt", Template("Mine"));
  Open();
  // The shipped a.txt still says Format A, so seeing Mine shows that a start does not overwrite a
  // template the user already has.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Mine", "Format B", "Format C"}));
  EXPECT_EQ(Formats->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(S(Find<QLineEdit>(*Window, "edServer")->text()), "db-host");
  CloseAndEnd();
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(InstalledWindow, ATemplateFolderThatCannotBeMadeIsNamedOnceAtStart) {
  // A plain file stands where the path needs a folder, so creating anything below it fails even
  // for root, which permission bits would not stop.
  WriteBytes(Root / "file", "");
  // Overrides the fixture's unset variable until this test body ends.
  ScopedEnv data("XDG_DATA_HOME", Root / "file/data");
  Open();
  EXPECT_EQ(Formats->count(), 0);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text,
            "フォーマットフォルダを作成できませんでした。\n" + (Root / "file/data/sorvane/format"));
  CloseAndEnd();
  // Closing adds no second message: the settings live in the configuration folder, which does not
  // depend on the failed one.
  EXPECT_EQ(Dialogs.Messages.size(), 1u) << "the settings are still saved";
  EXPECT_TRUE(fs::exists(Settings()));
}

TEST_F(InstalledWindow, TheReloadBringsANewShippedTemplateAndKeepsDeletedOnesAway) {
  Open();
  fs::remove(UserFormats() + "a.txt");
  Ship("d.txt", Template("Format D"));
  QTest::keyClick(Find<QLineEdit>(*Window, "edServer"), Qt::Key_F5);
  // a.txt and d.txt are both shipped and both absent from the user's folder before the reload, yet
  // only d.txt arrives. The reload therefore tells a template the user deleted from one that is
  // new.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Format B", "Format C", "Format D"}));
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(InstalledWindow, TheFolderCommandOpensTheUsersTemplateFolder) {
  Open();
  FolderOpener opener;
  QTest::mouseClick(Find<QToolButton>(*Window, "btnFolder"), Qt::LeftButton);
  ASSERT_EQ(opener.Opened.size(), 1u);
  EXPECT_EQ(opener.Opened[0], QUrl::fromLocalFile(QString::fromStdString(UserFormats())));

  // A folder removed meanwhile is made and filled again before it opens.
  fs::remove_all(UserFormats());
  Find<QAction>(*Window, "miFormatFolder")->trigger();
  ASSERT_EQ(opener.Opened.size(), 2u);
  // Here a.txt does come back, unlike after the deletion of that single file, because the whole
  // folder was gone.
  EXPECT_TRUE(fs::exists(UserFormats() + "a.txt"));
  EXPECT_TRUE(Dialogs.Messages.empty());
}

// The same commands on a portable copy, whose format folder is beside it.
class FormatCommands : public ::testing::Test {
protected:
  void SetUp() override {
    // The templates must be in place before the window opens, since it fills the list at the
    // start.
    Program.AddFormats(3);  // Format A, B, C
    Window = OpenWindow(Program);
    Formats = Find<QListWidget>(*Window, "cbOutList");
  }
  std::vector<std::pair<std::string, bool>> Entries() const {
    std::vector<std::pair<std::string, bool>> entries;
    for (int i = 0; i < Formats->count(); ++i) {
      entries.emplace_back(S(Formats->item(i)->text()),
                           Formats->item(i)->checkState() == Qt::Checked);
    }
    return entries;
  }
  void Format(const std::string& Name, const std::string& Bytes) const {
    WriteBytes(Program.Formats() + "/" + Name, Bytes);
  }
  // The body lines of the format at list position Index.
  std::vector<std::string> Lines(int Index) const {
    // The table is indexed like the list. The lines are copied out, so the result does not depend
    // on the table after a later reload.
    const TFormatRec& format = FormatTable[Index];
    return {format.Lines, format.Lines + format.LineCount};
  }

  ProgramFolder Program;
  DialogScript Dialogs;
  std::unique_ptr<TFormMain> Window;
  QListWidget* Formats = nullptr;
};

TEST_F(FormatCommands, TheCommandsStandInTheMenuAndTheToolBar) {
  Window->ShowPanel(3);
  // Sent to the viewport, where an item view gets its mouse and context menu events; the global
  // position is the same point in screen coordinates.
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                            Formats->viewport()->mapToGlobal(QPoint(10, 10)));
  // sendEvent delivers at once, so the menu is ready to be read on the next line.
  QApplication::sendEvent(Formats->viewport(), &request);
  QMenu* menu = Find<QMenu>(*Window, "pmFormat");
  QStringList names;
  for (QAction* action : menu->actions()) {
    names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
  }
  EXPECT_EQ(names, QStringList({"miFormatChkOn", "miFormatChkOff", "-", "miFormatEdit",
                                "miFormatNew", "-", "miFormatReload", "miFormatFolder"}));
  menu->hide();

  struct Command {
    const char* Action;
    const char* Button;
    const char* Text;
    const char* ToolTip;
  };
  const Command commands[] = {
      {"miFormatReload", "btnReload", "再読込", "フォーマットの再読込"},
      {"miFormatFolder", "btnFolder", "フォルダを開く", "フォーマットフォルダを開く"},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.Action);
    QAction* action = Find<QAction>(*Window, command.Action);
    QToolButton* button = Find<QToolButton>(*Window, command.Button);
    EXPECT_EQ(S(action->text()), command.Text);
    EXPECT_EQ(S(button->toolTip()), command.ToolTip);
    // Button and menu entry share one action object, so a change to the action reaches both.
    EXPECT_EQ(button->defaultAction(), action);
    EXPECT_EQ(button->size(), QSize(33, 23));
    EXPECT_TRUE(button->autoRaise());
  }
  // The theme's icons arrive after the first paint, in the blank icons' place.
  const auto themed = [&](const char* Button, QStyle::StandardPixmap Icon) {
    // QIcon has no equality operator, so the icons are compared as rendered 16 pixel images.
    const QToolButton* button = Find<QToolButton>(*Window, Button);
    return button->icon().pixmap(16).toImage() ==
           Window->style()->standardIcon(Icon).pixmap(16).toImage();
  };
  // Keeps the event loop running until both icons match or the wait times out.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return themed("btnReload", QStyle::SP_BrowserReload) &&
           themed("btnFolder", QStyle::SP_DirOpenIcon);
  }));
  EXPECT_EQ(Find<QAction>(*Window, "miFormatReload")->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(FormatCommands, TheReloadReadsTheFolderAgainAndKeepsTicksByTitle) {
  Formats->item(1)->setCheckState(Qt::Checked);  // Format B
  Formats->item(2)->setCheckState(Qt::Checked);  // Format C
  fs::remove(Program.Formats() + "/a.txt");
  Format("0.txt", Template("New"));
  Format("b.txt", Template("Format B", "EDITED"));
  // The file name and position stay but the title changes, so C loses its tick. Ticks kept by
  // position would have left it on.
  Format("c.txt", Template("Format C, renamed"));

  // F5 from wherever the focus is.
  Window->ShowPanel(1);
  QTest::keyClick(Find<QLineEdit>(*Window, "edServer"), Qt::Key_F5);
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, bool>>{
                           {"New", false}, {"Format B", true}, {"Format C, renamed", false}}));
  // The new body shows that the files were read again, not just listed.
  EXPECT_EQ(Lines(1), std::vector<std::string>{"EDITED"});
  EXPECT_EQ(FormatCount, 3);

  // Entries of one title keep their ticks in their order; the tool button
  // and the menu entry reload the same way.
  Format("d.txt", Template("Same"));
  Format("e.txt", Template("Same"));
  QTest::mouseClick(Find<QToolButton>(*Window, "btnReload"), Qt::LeftButton);
  // Position 3 is d.txt, the first of the two entries titled Same.
  Formats->item(3)->setCheckState(Qt::Checked);
  // Sorts between 0.txt and b.txt, so it becomes the first Same. The old ticks for that title, on
  // then off, are dealt out in list order: aa.txt gets on, d.txt gets off, and e.txt has none left
  // and stays off.
  Format("aa.txt", Template("Same"));
  Find<QAction>(*Window, "miFormatReload")->trigger();
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, bool>>{{"New", false},
                                                                  {"Same", true},
                                                                  {"Format B", true},
                                                                  {"Format C, renamed", false},
                                                                  {"Same", false},
                                                                  {"Same", false}}));
  EXPECT_TRUE(Dialogs.Messages.empty());

  // The ticks are saved by position of the reloaded list.
  Window->close();
  Window.reset();
  // Positions 1 and 2, Same and Format B, are ticked among six entries.
  EXPECT_EQ(ReadSettings(Program.Ini())->Format(), "011000");
}

TEST_F(FormatCommands, AReloadThatMeetsAnUnreadableTemplateKeepsTheTicksOfTheOnesBefore) {
  Formats->item(0)->setCheckState(Qt::Checked);
  Formats->item(2)->setCheckState(Qt::Checked);
  fs::remove(Program.Formats() + "/b.txt");
  // The link opens, but reading from its start fails even for root, so the error comes from the
  // read itself.
  fs::create_symlink("/proc/self/mem", Program.Formats() + "/b.txt");  // cannot be read
  Find<QAction>(*Window, "miFormatReload")->trigger();
  EXPECT_EQ(Dialogs.Texts(dialogs::MessageKind::Error).size(), 1u);
  // Loading stops at b.txt: a.txt, read before it, keeps its tick, while c.txt is not loaded
  // although it is readable.
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, bool>>{{"Format A", true}}));
  EXPECT_EQ(FormatCount, 1);
}

TEST_F(FormatCommands, AReloadDuringAGenerationRunWaitsForItsEnd) {
  Formats->item(0)->setCheckState(Qt::Checked);
  Formats->item(2)->setCheckState(Qt::Checked);
  // Removed before the run, so a reload that came too early would show as two entries instead of
  // three.
  fs::remove(Program.Formats() + "/a.txt");
  int entriesThen = -1;
  // Queued, so the key press waits until posted events are handled, which has to happen while the
  // generation run is under way.
  QMetaObject::invokeMethod(
      Window.get(),
      [&] {
        QTest::keyClick(Window.get(), Qt::Key_F5);
        entriesThen = Formats->count();
      },
      Qt::QueuedConnection);
  QTest::mouseClick(Find<QPushButton>(*Window, "btOut"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>(*Window, "btSrcMake"), Qt::LeftButton);
  // A value of 2 would mean that the reload ran at once, and -1 that the queued call never ran.
  EXPECT_EQ(entriesThen, 3) << "the list changed during the run";
  const std::string closing = std::string(58, '-') + "\n";
  // Two statements appear, for the ticked A and C, although a.txt is already gone: the run
  // finishes with the formats loaded before it.
  EXPECT_EQ(S(Find<TSourceView>(*Window, "meSQL")->toPlainText()),
            "INSERT INTO  VALUES (1);\n" + closing + "INSERT INTO  VALUES (1);\n" + closing);
  // The postponed reload has now dropped A, and C's tick has followed its title from position 2 to
  // position 1.
  EXPECT_EQ(Entries(),
            (std::vector<std::pair<std::string, bool>>{{"Format B", false}, {"Format C", true}}));
}

TEST_F(FormatCommands, AFormatFolderThatIsGoneCannotBeOpened) {
  FolderOpener opener;
  Find<QAction>(*Window, "miFormatFolder")->trigger();
  ASSERT_EQ(opener.Opened.size(), 1u);
  EXPECT_EQ(opener.Opened[0], QUrl::fromLocalFile(QString::fromStdString(Program.Formats() + "/")));

  fs::remove_all(Program.Formats());
  Find<QAction>(*Window, "miFormatFolder")->trigger();
  // Still one URL: with the portable folder missing, the command ends in a message instead of
  // filling the folder again as the installed window does.
  EXPECT_EQ(opener.Opened.size(), 1u);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  // The message names the folder without the trailing slash that the opened URL has.
  EXPECT_EQ(Dialogs.Messages[0].Text,
            "フォーマットフォルダを開けませんでした。\n" + Program.Formats());
}

}  // namespace

#include "test_main_folders.moc"
