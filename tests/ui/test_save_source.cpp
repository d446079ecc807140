// SPDX-License-Identifier: Apache-2.0
// The result pane's save dialog in the main window, on real widgets and real
// files: the folder it starts in, the line ends it offers, both remembered in
// the settings file, and a detail list whose dates are not cut.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>

#include <filesystem>
#include <memory>
#include <string>

#include "SourceView.h"
#include "UiTestSupport.h"

namespace {

using namespace ui_test;

const std::string kText = "SELECT a\r\nFROM 表名\r\nWHERE x = '\\'\r\n";
const std::string kLfText = "SELECT a\nFROM 表名\nWHERE x = '\\'\n";

class SaveSource : public ::testing::Test {
protected:
  SaveSource() { std::filesystem::create_directory(Home); }

  // Opens the window, with a text in the result pane.
  void Open() {
    Window = OpenWindow(Program);
    Pane = Find<TSourceView>(*Window, "meSQL");
    Pane->SetText(kText);
  }
  // Closes the window as the close box does: the settings file is written.
  void Close() {
    Window->close();
    Window.reset();
  }

  ProgramFolder Program;
  const std::string Home = Program / "home";
  ScopedEnv HomeEnv{"HOME", Home};
  std::unique_ptr<TFormMain> Window;
  TSourceView* Pane = nullptr;
};

// The documents folder while there is one, else the home folder; after a
// save, its folder, also after a restart, until that folder is gone.
TEST_F(SaveSource, StartsInTheFolderOfTheLastSaveElseInDocumentsElseHome) {
  Open();
  DialogScript script;
  const std::string documents = Home + "/Documents";
  const std::string out = Program / "out";
  std::filesystem::create_directory(out);

  EXPECT_FALSE(Pane->SaveWithDialog());  // cancelled
  std::filesystem::create_directory(documents);
  EXPECT_FALSE(Pane->SaveWithDialog());
  script.FileAnswers = {out + "/a.sql"};
  EXPECT_TRUE(Pane->SaveWithDialog());
  EXPECT_FALSE(Pane->SaveWithDialog());
  ASSERT_EQ(script.FileRequests.size(), 4u);
  EXPECT_EQ(script.FileRequests[0].Directory, Home);
  EXPECT_EQ(script.FileRequests[1].Directory, documents);
  EXPECT_EQ(script.FileRequests[2].Directory, documents);
  EXPECT_EQ(script.FileRequests[3].Directory, out);
  EXPECT_EQ(ReadBytes(out + "/a.sql"), kText);

  Close();
  EXPECT_EQ(ReadSettings(Program.Ini())->SaveFolder(), out);
  Open();
  EXPECT_FALSE(Pane->SaveWithDialog());
  std::filesystem::remove_all(out);
  EXPECT_FALSE(Pane->SaveWithDialog());
  ASSERT_EQ(script.FileRequests.size(), 6u);
  EXPECT_EQ(script.FileRequests[4].Directory, out);
  EXPECT_EQ(script.FileRequests[5].Directory, documents);
  EXPECT_TRUE(script.Messages.empty());
}

// A save that fails leaves the folder the dialog starts in as it was.
TEST_F(SaveSource, AFailedSaveIsNoLastSave) {
  Open();
  DialogScript script;
  script.FileAnswers = {Program / "missing/a.sql", std::nullopt};
  EXPECT_FALSE(Pane->SaveWithDialog());
  EXPECT_FALSE(Pane->SaveWithDialog());
  ASSERT_EQ(script.FileRequests.size(), 2u);
  EXPECT_EQ(script.FileRequests[1].Directory, Home);
  EXPECT_EQ(script.Messages.size(), 1u);
}

// The dialog offers CR LF, as generated, or LF; the choice of the last save
// comes first in the next dialog, also after a restart.
TEST_F(SaveSource, OffersTheLineEndsAndRemembersTheLastChoice) {
  Open();
  DialogScript script;
  std::vector<int> offered;
  int choose = -1;
  script.OnFileDialog = [&](QFileDialog& Dialog) {
    auto* lineEnds = Dialog.findChild<QComboBox*>(QStringLiteral("cbLineEnd"));
    ASSERT_NE(lineEnds, nullptr);
    EXPECT_EQ(lineEnds->count(), 2);
    EXPECT_EQ(S(lineEnds->itemText(0)), "CR LF (Windows)");
    EXPECT_EQ(S(lineEnds->itemText(1)), "LF (Linux、macOS)");
    EXPECT_TRUE(lineEnds->isVisibleTo(&Dialog));
    int labels = 0;
    for (const QLabel* label : Dialog.findChildren<QLabel*>()) {
      if (label->buddy() == lineEnds) {
        EXPECT_EQ(S(label->text()), "改行コード(&L):");
        ++labels;
      }
    }
    EXPECT_EQ(labels, 1);
    offered.push_back(lineEnds->currentIndex());
    if (choose >= 0) lineEnds->setCurrentIndex(choose);
  };
  const std::string first = Program / "first.txt";
  const std::string second = Program / "second.txt";
  const std::string third = Program / "third.txt";
  script.FileAnswers = {first, std::nullopt, second};

  EXPECT_TRUE(Pane->SaveWithDialog());  // as generated
  EXPECT_EQ(ReadBytes(first), kText);
  choose = 1;
  EXPECT_FALSE(Pane->SaveWithDialog());  // LF chosen, then cancelled: not remembered
  EXPECT_TRUE(Pane->SaveWithDialog());
  EXPECT_EQ(ReadBytes(second), kLfText);
  choose = -1;
  Close();
  const std::unique_ptr<TIni_Main> saved = ReadSettings(Program.Ini());
  EXPECT_TRUE(saved->SaveLf());
  const std::string folder = std::filesystem::path(second).parent_path().string();
  EXPECT_NE(ReadBytes(Program.Ini()).find("\n[Source]\nSaveFolder=" + folder + "\nLineEnd=LF\n"),
            std::string::npos)
      << ReadBytes(Program.Ini());

  Open();
  script.FileAnswers = {third};
  EXPECT_TRUE(Pane->SaveWithDialog());
  EXPECT_EQ(ReadBytes(third), kLfText);
  EXPECT_EQ(offered, (std::vector<int>{0, 0, 0, 1}));
}

// Qt's own dialog shows the files with their sizes, types and dates; each of
// those columns is wide enough for its texts, and the names keep the rest.
TEST_F(SaveSource, TheDetailColumnsFitTheirTexts) {
  Open();
  WriteBytes(Home + "/a.txt", kText);
  DialogScript script;
  script.OnFileDialog = [&](QFileDialog& Dialog) {
    Dialog.setDirectory(QString::fromStdString(Home));
    Dialog.setViewMode(QFileDialog::Detail);
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    auto* details = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->isVisible());
    ASSERT_TRUE(QTest::qWaitFor(
        [details] { return details->model()->rowCount(details->rootIndex()) == 1; }, 10000));
    QHeaderView* header = details->header();
    const QAbstractItemView* view = details;  // where the widest text's size is public
    for (int column = 1; column < 4; ++column) {
      SCOPED_TRACE(column);
      EXPECT_FALSE(header->isSectionHidden(column));
      EXPECT_GE(header->sectionSize(column), view->sizeHintForColumn(column));
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    }
    EXPECT_GE(header->sectionSize(0),
              details->fontMetrics().horizontalAdvance(QLatin1String("a.txt")));
    EXPECT_LE(header->length(), details->viewport()->width());
    Dialog.hide();
  };
  EXPECT_FALSE(Pane->SaveWithDialog());
  EXPECT_EQ(script.FileRequests.size(), 1u);
}

}  // namespace
