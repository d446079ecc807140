// SPDX-License-Identifier: Apache-2.0
// The database panel's rules: which inputs the mode and the kind enable, and
// the two file pickers.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <map>

#include "UiTestSupport.h"

namespace {

using namespace ui_test;

// These tests drive the real main window with key presses and mouse clicks, then compare the
// enabled flags of the controls listed here as one map from name to flag. A rule test first forces
// the whole list on or off, performs a single user action and compares the full map, so a control
// the rule should have left alone is checked too. A control missing from this list escapes those
// comparisons. The picker tests run once per button and box pair, first with scripted answers and
// then with a real QFileDialog.
const char* const Controls[] = {"cbSelDB",  "edFileName", "btFile",   "lbSub2_2",  "edDSN",
                                "btFile2",  "lbSub2_3",   "edServer", "lbSub2_4",  "edDatabase",
                                "lbSub2_5", "edUser",     "edPass",   "edConnect", "cbLogin",
                                "lbSub2_1", "lbSub2_6",   "lbSub2_7"};

using Enabled = std::map<std::string, bool>;

class DatabasePanel : public ::testing::Test {
protected:
  void SetUp() override { Window = OpenWindow(Program); }

  // isEnabled() gives the effective state, so a control also counts as off when one of its parents
  // is disabled.
  Enabled States() const {
    Enabled states;
    for (const char* name : Controls) states[name] = Find<QWidget>(*Window, name)->isEnabled();
    return states;
  }
  // Chooses a kind as the user does, with the keyboard on the list.
  void ChooseKind(int Kind) const {
    QComboBox* kinds = Find<QComboBox>(*Window, "cbSelDB");
    // Starts on a neighbour so that the key press makes a real change: kind 4 is set to 3 and
    // moved down, kind 0 is set to 1 and moved up. The list must be enabled, or the key is ignored
    // and the index stays on the neighbour.
    kinds->setCurrentIndex(Kind > 0 ? Kind - 1 : 1);
    QTest::keyClick(kinds, Kind > 0 ? Qt::Key_Down : Qt::Key_Up);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(kinds->currentIndex(), Kind);
  }
  void ClickRadio(const char* Name) const {
    QRadioButton* button = Find<QRadioButton>(*Window, Name);
    // Clicks near the left edge, on the indicator. A radio button reacts only over its indicator
    // and text, so the centre of a wide one can miss.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    ASSERT_TRUE(button->isChecked());
  }
  // Every control disabled or enabled, so that a rule's "not changed" shows.
  void SetAll(bool On) const {
    for (const char* name : Controls) Find<QWidget>(*Window, name)->setEnabled(On);
  }

  // Members are destroyed in reverse order, so the window goes before the dialog script and the
  // folder it works with.
  ProgramFolder Program;
  DialogScript Dialogs;
  std::unique_ptr<TFormMain> Window;
};

TEST_F(DatabasePanel, TheKindRuleEnablesTheInputsOfTheChosenKind) {
  // file: edFileName btFile lbSub2_2; dsn: edDSN btFile2 lbSub2_3;
  // server: edServer lbSub2_4; database: edDatabase lbSub2_5
  const struct {
    int Kind;
    bool File, Dsn, Server, Database;
  } kinds[] = {{0, false, false, true, true},  {1, true, false, false, false},
               {2, true, false, false, false}, {3, false, false, true, false},
               {4, false, true, false, false}, {5, false, false, true, false}};
  // Both starting states are needed. From all off, a control that the rule switches off looks the
  // same as one it never touched; from all on, the same holds for one it switches on.
  for (bool before : {false, true}) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(testing::Message() << "kind " << kind.Kind << ", all enabled before " << before);
      SetAll(!before);
      Find<QWidget>(*Window, "cbSelDB")->setEnabled(true);  // the user needs the list
      ChooseKind(kind.Kind);
      Enabled expected;
      // Begins with the starting state; the lines below override only what the kind decides. For
      // kind 3 with all on before, edUser stays true, edServer is true and edDSN becomes false.
      for (const char* name : Controls) expected[name] = !before;
      expected["cbSelDB"] = true;
      for (const char* name : {"edFileName", "btFile", "lbSub2_2"}) expected[name] = kind.File;
      for (const char* name : {"edDSN", "btFile2", "lbSub2_3"}) expected[name] = kind.Dsn;
      for (const char* name : {"edServer", "lbSub2_4"}) expected[name] = kind.Server;
      for (const char* name : {"edDatabase", "lbSub2_5"}) expected[name] = kind.Database;
      EXPECT_EQ(States(), expected);
    }
  }
}

TEST_F(DatabasePanel, SettingTheKindRunsNothingAndNoKindChangesNothing) {
  ChooseKind(1);
  const Enabled before = States();
  QComboBox* kinds = Find<QComboBox>(*Window, "cbSelDB");
  // A rule run for kind 4 would turn the file inputs off and the DSN inputs on, so an unchanged
  // map shows that setting the index from code triggers nothing.
  kinds->setCurrentIndex(4);
  EXPECT_EQ(States(), before);
  kinds->setCurrentIndex(-1);
  // Called directly, because setting the index does not reach the handler.
  Window->cbSelDBClick();
  EXPECT_EQ(States(), before);
}

TEST_F(DatabasePanel, TheModeRuleFollowsTheButtonSwitchedOn) {
  ChooseKind(4);  // file DSN: only the DSN inputs of the kind rule are on
  // With everything on, this half shows what the mode switches off; the later half starts with
  // everything off and shows what it switches on.
  SetAll(true);
  ClickRadio("rbSw2");
  Enabled direct;
  for (const char* name : Controls) direct[name] = true;  // edDSN, btFile, btFile2, cbLogin stay
  for (const char* name :
       {"cbSelDB", "edFileName", "edServer", "edDatabase", "edUser", "edPass", "lbSub2_1",
        "lbSub2_2", "lbSub2_3", "lbSub2_4", "lbSub2_5", "lbSub2_6", "lbSub2_7"}) {
    direct[name] = false;
  }
  EXPECT_EQ(States(), direct);

  SetAll(false);
  // The list still holds kind 4 although SetAll disabled it. The DSN inputs coming on shows that
  // the mode rule applies the kind rule as well.
  ClickRadio("rbSw1");
  // Profile inputs on, the typed string off, then the kind rule for kind 4.
  Enabled profile;
  for (const char* name : {"cbSelDB", "edUser", "edPass", "lbSub2_1", "lbSub2_6", "lbSub2_7",
                           "edDSN", "btFile2", "lbSub2_3"}) {
    profile[name] = true;
  }
  for (const char* name : {"edFileName", "btFile", "lbSub2_2", "edServer", "lbSub2_4", "edDatabase",
                           "lbSub2_5", "edConnect", "cbLogin"}) {
    profile[name] = false;
  }
  EXPECT_EQ(States(), profile);
}

TEST_F(DatabasePanel, AClickOnTheButtonAlreadyOnRunsNothing) {
  // Makes sure the button is on, whatever the window started with. If the second click ran the
  // mode rule, cbSelDB and others would come on again.
  ClickRadio("rbSw1");
  SetAll(false);
  ClickRadio("rbSw1");
  for (const auto& [name, on] : States()) EXPECT_FALSE(on) << name;
}

TEST_F(DatabasePanel, DisabledInputsKeepTheirValuesAndTheyAreSaved) {
  ChooseKind(1);
  QTest::keyClicks(Find<QLineEdit>(*Window, "edFileName"), "/data/a.mdb");
  // Typing needs an enabled box, so each kind is chosen before its text is entered; this change
  // also disables edFileName while it holds a value.
  ChooseKind(0);
  QTest::keyClicks(Find<QLineEdit>(*Window, "edServer"), "DBSRV");
  QTest::keyClicks(Find<QLineEdit>(*Window, "edUser"), "sa");
  ClickRadio("rbSw2");
  EXPECT_FALSE(Find<QLineEdit>(*Window, "edFileName")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(*Window, "edServer")->isEnabled());
  EXPECT_EQ(S(Find<QLineEdit>(*Window, "edFileName")->text()), "/data/a.mdb");
  EXPECT_EQ(S(Find<QLineEdit>(*Window, "edServer")->text()), "DBSRV");
  Window->close();
  Window.reset();
  auto saved = ReadSettings(Program.Ini());
  EXPECT_EQ(saved->FileName(), "/data/a.mdb");
  EXPECT_EQ(saved->Server(), "DBSRV");
  EXPECT_EQ(saved->User(), "sa");
  EXPECT_TRUE(saved->Sw2());
}

struct PickerCase {
  const char* Button;
  const char* Box;
  // The kind that enables Button; a disabled button would ignore the click.
  int Kind;
  const char* Dialog;
  const char* Filter;
};

class FilePicker : public DatabasePanel, public ::testing::WithParamInterface<PickerCase> {};

TEST_P(FilePicker, ConfirmPutsTheFullPathIntoTheBoxAndCancelLeavesIt) {
  const PickerCase& c = GetParam();
  ChooseKind(c.Kind);
  QLineEdit* box = Find<QLineEdit>(*Window, c.Box);
  box->setText("/old/place.file");
  QPushButton* button = Find<QPushButton>(*Window, c.Button);

  const std::string chosen = Program / "does-not-exist-yet.file";
  // Answers are used in order: the first click gets a path, the second a cancel.
  Dialogs.FileAnswers = {chosen, std::nullopt};
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(S(box->text()), chosen);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(S(box->text()), chosen) << "cancel keeps the box";

  ASSERT_EQ(Dialogs.FileRequests.size(), 2u);
  // Each request starts from what the box holds at that moment, so the second one carries the path
  // chosen by the first.
  EXPECT_EQ(Dialogs.FileRequests[0].InitialName, "/old/place.file");
  EXPECT_EQ(Dialogs.FileRequests[1].InitialName, chosen);
  for (const FileRequest& request : Dialogs.FileRequests) {
    EXPECT_EQ(request.DialogName, c.Dialog);
    EXPECT_EQ(request.Filters, QStringList{QString::fromUtf8(c.Filter)});
    EXPECT_EQ(request.Mode, QFileDialog::AnyFile);
    EXPECT_EQ(request.Accept, QFileDialog::AcceptOpen);
  }
}

TEST_P(FilePicker, TheRealDialogAcceptsAFileThatDoesNotExist) {
  const PickerCase& c = GetParam();
  ChooseKind(c.Kind);
  // An empty handler lets the real dialog appear; the scripted one is kept to be put back below.
  const dialogs::FileDialogHandler scripted = dialogs::SetFileDialogHandler({});
  const std::string typed = Program / "new-name.file";
  bool answered = false;
  // Queued before the click, because the click does not return while the modal dialog is open. The
  // timer fires inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    dialog->selectFile(QString::fromStdString(typed));
    // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's version still runs.
    static_cast<QDialog*>(dialog)->accept();  // as the open button does
    answered = true;
  });
  // Never leave a dialog open, whatever happened above.
  QTimer::singleShot(10000, [] {
    // Captures no locals, so it can still fire after the test function has returned.
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  QTest::mouseClick(Find<QPushButton>(*Window, c.Button), Qt::LeftButton);
  dialogs::SetFileDialogHandler(scripted);
  EXPECT_TRUE(answered);
  EXPECT_EQ(S(Find<QLineEdit>(*Window, c.Box)->text()), typed);
}

INSTANTIATE_TEST_SUITE_P(
    Pickers, FilePicker,
    ::testing::Values(PickerCase{"btFile", "edFileName", 1, "odMDB", "Access(*.mdb)"},
                      PickerCase{"btFile2", "edDSN", 4, "odDNS", "データソース名(*.dsn)"}));

}  // namespace
