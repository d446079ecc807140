// SPDX-License-Identifier: Apache-2.0
// The main window's start and end: settings applied at start, recorded on
// resize and at close, written once at the end, and the failures of start-up.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>

#include <filesystem>

#include "UiTestSupport.h"

namespace {

using namespace ui_test;

// Each name is looked up as a QLineEdit, so every entry has to be the object name of a line edit.
// The first-start test walks this array to check that the inputs begin empty; an input left out of
// it is not checked there.
constexpr const char* Inputs[] = {"edFileName", "edDSN",  "edServer", "edDatabase",
                                  "edUser",     "edPass", "edConnect"};

// Entry i of the result is row i of the list, so comparing it with a vector of fixed length checks
// the number of rows too: std::vector<bool>(4, false) does not match a list of three rows.
std::vector<bool> Ticks(const TFormMain& Window) {
  std::vector<bool> ticks;
  QListWidget* list = Find<QListWidget>(Window, "cbOutList");
  for (int i = 0; i < list->count(); ++i)
    ticks.push_back(list->item(i)->checkState() == Qt::Checked);
  return ticks;
}

// The order of the result is the order of the names in the loop. isVisible() also needs every
// ancestor to be shown, so the result is empty for a closed window as well.
std::vector<std::string> VisiblePanels(const TFormMain& Window) {
  std::vector<std::string> visible;
  for (const char* name : {"pnlSub1", "pnlSub2", "pnlSub3", "pnlSub4", "pnlSub6"}) {
    if (Find<QWidget>(Window, name)->isVisible()) visible.push_back(name);
  }
  return visible;
}

// A window opened in a test body is a local and is destroyed before these members. What it writes
// or reports at its end therefore still finds the folder and the dialog script in place.
class MainWindowLifecycle : public ::testing::Test {
protected:
  void SetUp() override { App(); }

  ProgramFolder Program;
  DialogScript Dialogs;
};

// Pins the defaults used when there is no settings file: bounds 0, 64, 800x640, the first mode and
// the first kind. They differ from the bounds that remain after a start-up error, 252, 107,
// 870x662.
TEST_F(MainWindowLifecycle, FirstStartWithoutSettingsFile) {
  Program.AddFormats(4);
  auto window = OpenWindow(Program);

  EXPECT_EQ(window->pos(), QPoint(0, 64));
  EXPECT_EQ(window->size(), QSize(800, 640));
  EXPECT_EQ(window->windowState(), Qt::WindowNoState);
  EXPECT_TRUE(Find<QRadioButton>(*window, "rbSw1")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>(*window, "rbSw2")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(*window, "cbLogin")->isChecked());
  QComboBox* kinds = Find<QComboBox>(*window, "cbSelDB");
  EXPECT_EQ(kinds->currentIndex(), 0);
  EXPECT_EQ(S(kinds->currentText()), "SQL server");
  for (const char* name : Inputs) {
    EXPECT_TRUE(Find<QLineEdit>(*window, name)->text().isEmpty()) << name;
  }
  EXPECT_EQ(Ticks(*window), std::vector<bool>(4, false));
  EXPECT_EQ(VisiblePanels(*window), std::vector<std::string>{"pnlSub2"});
  EXPECT_EQ(Find<QTabBar>(*window, "tcPage")->count(), 0);

  QTreeWidget* tree = Find<QTreeWidget>(*window, "trvMain");
  EXPECT_TRUE(tree->selectedItems().isEmpty());
  // Dereferencing the iterator yields null after the last node, which ends the loop.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) EXPECT_TRUE((*it)->isExpanded());
  // The kind rule ran for "SQL server": server and database only.
  EXPECT_TRUE(Find<QLineEdit>(*window, "edServer")->isEnabled());
  // With no settings the kind is 0, and its rule disables the file name. The conversion error test
  // relies on this: an enabled edFileName there shows that the rule has not run.
  EXPECT_FALSE(Find<QLineEdit>(*window, "edFileName")->isEnabled());

  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_FALSE(std::filesystem::exists(Program.Ini())) << "written before the end";
  // Destroying the window is enough to write the file, even though close() was never called here.
  // The default bounds read back below come from that write.
  window.reset();
  ASSERT_TRUE(std::filesystem::exists(Program.Ini()));
  auto saved = ReadSettings(Program.Ini());
  EXPECT_EQ(saved->Left(), 0);
  EXPECT_EQ(saved->Top(), 64);
  EXPECT_EQ(saved->Width(), 800);
  EXPECT_EQ(saved->Height(), 640);
}

TEST_F(MainWindowLifecycle, MaximizedStateOpensMaximizedAndRestoresTheStoredBounds) {
  Program.WriteSettings("[Form]\nleft=30\ntop=40\nwidth=700\nheight=500\nstate=2\n");
  auto window = OpenWindow(Program);
  EXPECT_TRUE(window->isMaximized());
  // Only the size is compared while the window is maximized; the stored position is checked after
  // showNormal() below.
  EXPECT_EQ(window->normalGeometry().size(), QSize(700, 500));

  window->showNormal();
  // The resize can arrive later through the event loop, so the test polls while events are
  // processed instead of comparing at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(700, 500); }));
  EXPECT_EQ(window->pos(), QPoint(30, 40));
  EXPECT_EQ(MainSettings()->State(), 0);
  EXPECT_EQ(MainSettings()->Width(), 700);
}

// A resize updates the settings in memory straight from the window, without a close. In the normal
// state it records size and state, in the maximized state the state alone, so 600x450 outlives the
// maximizing.
TEST_F(MainWindowLifecycle, ResizeRecordsTheStateAndOnlyNormalBounds) {
  auto window = OpenWindow(Program);
  window->resize(600, 450);
  EXPECT_TRUE(QTest::qWaitFor([&] { return MainSettings()->Width() == 600; }));
  EXPECT_EQ(MainSettings()->Height(), 450);
  EXPECT_EQ(MainSettings()->State(), 0);

  window->showMaximized();
  EXPECT_TRUE(QTest::qWaitFor([&] { return MainSettings()->State() == 2; }));
  EXPECT_EQ(MainSettings()->Width(), 600) << "maximized bounds are not normal bounds";
  EXPECT_EQ(MainSettings()->Height(), 450);
}

// Saving has two steps: close() copies the controls into the settings in memory, and destroying
// the window writes them to the file. The existence check between the two keeps them apart.
TEST_F(MainWindowLifecycle, CloseStoresBoundsInputsAndTicksAndTheEndWritesThem) {
  Program.AddFormats(4);
  auto window = OpenWindow(Program);
  window->move(15, 25);
  window->resize(640, 480);
  QTest::mouseClick(Find<QRadioButton>(*window, "rbSw2"), Qt::LeftButton);
  Find<QCheckBox>(*window, "cbLogin")->setChecked(true);
  Find<QComboBox>(*window, "cbSelDB")->setCurrentIndex(4);
  // The values all differ, so two keys swapped on saving or loading would show up. They also cover
  // text outside ASCII and a space inside the password.
  const std::pair<const char*, std::string> texts[] = {{"edFileName", "/data/sales.mdb"},
                                                       {"edDSN", "/data/sales.dsn"},
                                                       {"edServer", "DBSRV"},
                                                       {"edDatabase", "売上"},
                                                       {"edUser", "scott"},
                                                       {"edPass", "tiger pw"},
                                                       {"edConnect", "DSN=unused"}};
  for (const auto& [name, text] : texts) {
    Find<QLineEdit>(*window, name)->setText(QString::fromStdString(text));
  }
  QListWidget* list = Find<QListWidget>(*window, "cbOutList");
  // Rows 1 and 3 of the four are ticked, which is stored as one digit per row: "0101".
  list->item(1)->setCheckState(Qt::Checked);
  list->item(3)->setCheckState(Qt::Checked);

  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(std::filesystem::exists(Program.Ini())) << "the file is written at the end only";
  window.reset();

  auto saved = ReadSettings(Program.Ini());
  EXPECT_EQ(saved->Left(), 15);
  EXPECT_EQ(saved->Top(), 25);
  EXPECT_EQ(saved->Width(), 640);
  EXPECT_EQ(saved->Height(), 480);
  EXPECT_EQ(saved->State(), 0);
  EXPECT_FALSE(saved->Sw1());
  EXPECT_TRUE(saved->Sw2());
  EXPECT_TRUE(saved->Login());
  EXPECT_EQ(saved->SelDB(), 4);
  EXPECT_EQ(saved->FileName(), "/data/sales.mdb");
  EXPECT_EQ(saved->DSN(), "/data/sales.dsn");
  EXPECT_EQ(saved->Server(), "DBSRV");
  EXPECT_EQ(saved->Database(), "売上");
  EXPECT_EQ(saved->User(), "scott");
  EXPECT_EQ(saved->Pass(), "tiger pw");
  EXPECT_EQ(saved->Format(), "0101");
  // The raw bytes are searched because ReadSettings gives the password back in plain text, as the
  // check above shows. Only the file itself can tell how it is stored.
  EXPECT_EQ(ReadBytes(Program.Ini()).find("tiger pw"), std::string::npos)
      << "the password is stored protected";
}

// A close differs from a resize here: it stores the bounds the window has at that moment,
// maximized or not, together with state 2.
TEST_F(MainWindowLifecycle, ACloseWhileMaximizedStoresTheMaximizedBounds) {
  Program.WriteSettings("[Form]\nleft=30\ntop=40\nwidth=500\nheight=400\nstate=0\n");
  auto window = OpenWindow(Program);
  window->showMaximized();
  // Waiting for the width as well as the state matters, because the state can change before the
  // new size arrives. The rectangle taken next would then still be the normal 500 pixels wide.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() && window->width() > 500; }));
  const QRect maximized(window->pos(), window->size());
  window->close();
  window.reset();
  auto saved = ReadSettings(Program.Ini());
  EXPECT_EQ(saved->State(), 2);
  EXPECT_EQ(QRect(saved->Left(), saved->Top(), saved->Width(), saved->Height()), maximized);
}

// The list has six kinds, 0 to 5, so a stored 9 selects none and the index becomes -1. The raw
// text is checked to see that -1 itself reaches the file.
TEST_F(MainWindowLifecycle, NoKindChosenIsStoredAsMinusOne) {
  Program.WriteSettings("[setting]\nSelDB=9\n");
  auto window = OpenWindow(Program);
  EXPECT_EQ(Find<QComboBox>(*window, "cbSelDB")->currentIndex(), -1);
  window->close();
  window.reset();
  EXPECT_NE(ReadBytes(Program.Ini()).find("SelDB=-1"), std::string::npos);
}

TEST_F(MainWindowLifecycle, TheSettingsFileIsWrittenOncePerRun) {
  // A folder where the file should be: every key's write fails and says so,
  // so the number of messages counts the writes.
  std::filesystem::create_directory(Program.Ini());
  auto window = OpenWindow(Program);
  window->resize(500, 400);
  window->close();
  EXPECT_TRUE(Dialogs.Messages.empty()) << "nothing is written before the end";
  window.reset();
  const std::vector<std::string> failures = Dialogs.Texts(dialogs::MessageKind::Information);
  // The number follows the count of keys in the settings, so a new key changes it. A second save
  // in the same run would double it to 42.
  ASSERT_EQ(failures.size(), 21u) << "one message per key of one save";
  for (const std::string& text : failures)
    EXPECT_EQ(text, "書込みに失敗しました\r" + Program.Ini());
}

// Settings is appended inside the [setting] section right after SelDB=1, so it has to consist of
// whole key lines, each with its line end.
struct RadioCase {
  const char* Settings;
  bool Sw1On, Sw2On;
  bool ProfileInputsEnabled;  // cbSelDB and the user box: the mode rule for rbSw1 or none
  bool DirectEnabled;         // edConnect
};

class MainWindowRadioSettings : public MainWindowLifecycle,
                                public ::testing::WithParamInterface<RadioCase> {};

// The two rules overlap, and their order decides the result. With Sw2=TRUE the mode rule leaves
// edUser disabled, yet edFileName is enabled, because the rule for kind 1 comes after it.
TEST_P(MainWindowRadioSettings, SwitchTheModeAndThenTheKindRuleRuns) {
  const RadioCase& c = GetParam();
  Program.WriteSettings(std::string("[setting]\nSelDB=1\n") + c.Settings);
  auto window = OpenWindow(Program);
  EXPECT_EQ(Find<QRadioButton>(*window, "rbSw1")->isChecked(), c.Sw1On);
  EXPECT_EQ(Find<QRadioButton>(*window, "rbSw2")->isChecked(), c.Sw2On);
  EXPECT_EQ(Find<QComboBox>(*window, "cbSelDB")->isEnabled(), c.ProfileInputsEnabled);
  EXPECT_EQ(Find<QLineEdit>(*window, "edUser")->isEnabled(), c.ProfileInputsEnabled);
  EXPECT_EQ(Find<QLabel>(*window, "lbSub2_1")->isEnabled(), c.ProfileInputsEnabled);
  EXPECT_EQ(Find<QLineEdit>(*window, "edConnect")->isEnabled(), c.DirectEnabled);
  // The kind rule ran last, in every mode: an Access file.
  EXPECT_TRUE(Find<QLineEdit>(*window, "edFileName")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(*window, "edServer")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(*window, "edDatabase")->isEnabled());
}

// Two TRUE values end with rbSw2 alone checked. Two FALSE values leave both buttons off, and the
// inputs are then enabled as for rbSw1.
INSTANTIATE_TEST_SUITE_P(
    Combinations, MainWindowRadioSettings,
    ::testing::Values(RadioCase{"Sw1=TRUE\nSw2=FALSE\n", true, false, true, false},
                      RadioCase{"Sw1=FALSE\nSw2=TRUE\n", false, true, false, true},
                      RadioCase{"Sw1=FALSE\nSw2=FALSE\n", false, false, true, false},
                      RadioCase{"Sw1=TRUE\nSw2=TRUE\n", false, true, false, true}));

// Character i belongs to row i, and a short string leaves the remaining rows unticked: "101" on
// four rows gives on, off, on, off.
TEST_F(MainWindowLifecycle, FormatTicksApplyByPosition) {
  Program.AddFormats(4);
  const struct {
    const char* Format;
    std::vector<bool> Ticks;
  } cases[] = {
      {"101", {true, false, true, false}},
      {"1x11111", {true, false, true, true}},  // other characters untick, extra ones are ignored
      {"", {false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    Program.WriteSettings(std::string("[setting]\nFormat=") + c.Format + "\n");
    // This window is destroyed at the end of each pass, and its save comes before the next
    // WriteSettings, which replaces the file. If it lived longer, its save would overwrite the
    // next case.
    auto window = OpenWindow(Program);
    EXPECT_EQ(Ticks(*window), c.Ticks);
  }
}

// The width does not fit a 32-bit integer, whose maximum is 2147483647. One bad value drops the
// valid ones too: left=10 and top=20 are not applied, and Format=11 is replaced by "00" at the
// end.
TEST_F(MainWindowLifecycle, AConversionErrorOpensTheLayoutWindowAndTheEndWritesItsValues) {
  Program.AddFormats(2);
  Program.WriteSettings(
      "[Form]\nleft=10\ntop=20\nwidth=99999999999\nheight=300\n[setting]\nFormat=11\n");
  auto window = OpenWindow(Program);

  const std::vector<std::string> errors = Dialogs.Texts(dialogs::MessageKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("99999999999"), std::string::npos) << errors[0];
  EXPECT_EQ(window->pos(), QPoint(252, 107));
  EXPECT_EQ(window->size(), QSize(870, 662));
  // The steps after the error did not run: layout states, no ticks, no kind rule.
  EXPECT_EQ(Ticks(*window), std::vector<bool>(2, false));
  // Kind 0 would have disabled this input, so its being enabled shows that the kind rule was not
  // reached.
  EXPECT_TRUE(Find<QLineEdit>(*window, "edFileName")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(*window, "edConnect")->isEnabled());

  window->close();
  window.reset();
  auto saved = ReadSettings(Program.Ini());
  EXPECT_EQ(saved->Left(), 252);
  EXPECT_EQ(saved->Top(), 107);
  EXPECT_EQ(saved->Width(), 870);
  EXPECT_EQ(saved->Height(), 662);
  EXPECT_EQ(saved->Format(), "00");
}

TEST_F(MainWindowLifecycle, AFormatErrorBeforeTheSettingsMeansNothingIsWritten) {
  Program.AddFormat("a.txt", "First");
  // The link can be listed and opened like a format file, but reading from its start fails, even
  // for root, whom permission bits would not stop.
  std::filesystem::create_symlink("/proc/self/mem",
                                  Program.Formats() + "/b.txt");  // cannot be read
  Program.AddFormat("c.txt", "Third");
  const std::string settings = "[Form]\nleft=5\ntop=6\nwidth=500\nheight=400\n";
  Program.WriteSettings(settings);
  auto window = OpenWindow(Program);

  EXPECT_EQ(Dialogs.Texts(dialogs::MessageKind::Error).size(), 1u);
  // The formats are loaded before the settings exist, so a failure there leaves this pointer null
  // for the whole life of the window.
  EXPECT_EQ(MainSettings(), nullptr);
  QListWidget* list = Find<QListWidget>(*window, "cbOutList");
  // Loading stops at the file that fails: "First" stays in the list and "Third" is not reached.
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(S(list->item(0)->text()), "First");
  EXPECT_EQ(window->pos(), QPoint(252, 107));
  // The steps before the error ran.
  EXPECT_EQ(VisiblePanels(*window), std::vector<std::string>{"pnlSub2"});

  // Resizing and closing run with no settings object, so their handlers must cope with null. The
  // file has to keep its exact bytes, as there are no values to write.
  window->resize(600, 500);
  window->close();
  window.reset();
  EXPECT_EQ(ReadBytes(Program.Ini()), settings);
}

}  // namespace
