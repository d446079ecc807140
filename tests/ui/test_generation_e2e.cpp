// SPDX-License-Identifier: Apache-2.0
// The generation run end to end through the window and real databases: the
// connect command, a table choice, flags set with the mouse, shipped formats
// ticked with the keys, "ソース生成", and the whole text compared with an
// expected file of tests/ui/expected (CR LF lines). Databases: the sample
// shop database in SQLite, PostgreSQL and the Access file of script/services.
#include <QAction>
#include <QListWidget>
#include <QProgressBar>
#include <QTabBar>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "ConnectWindowTestSupport.h"
#include "DbTestSupport.h"
#include "SourceView.h"
#include "SqliteTestSupport.h"

namespace {

using namespace connect_test;
using db_test::Env;

// Positions of the shipped formats in the list (sorted by file name).
enum ShippedFormat {
  kInsert = 0,
  kSelect = 1,
  kUpdate = 2,
  kDelete = 3,
  kWhere = 5,
  kSelectAt = 8,
  kInsertDollar = 9,
  kCppQt = 10,
  kJavaJdbc = 11,
  kCSharpAdo = 13,
  kInsertSample = 14,
  kUpdateSample = 15,
};

// The text the pane shows for a CR LF text: one line per CR LF line.
std::string Shown(const std::string& Text) {
  std::string shown;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (!(Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')) shown += Text[i];
  }
  return shown;
}

class GenerationEndToEnd : public ConnectWindow {
protected:
  void SetUp() override {
    CopyShippedFormats();
    Open();
  }

  int RowOf(const std::string& Caption) const {
    QTreeWidget* fields = Control<QTreeWidget>("lvField");
    for (int i = 0; i < fields->topLevelItemCount(); ++i) {
      if (S(fields->topLevelItem(i)->text(0)) == Caption) return i;
    }
    ADD_FAILURE() << "no row " << Caption;
    return -1;
  }
  // A press on the row captioned Caption.
  void Press(const std::string& Caption, Qt::MouseButton Button) const {
    QTreeWidget* fields = Control<QTreeWidget>("lvField");
    const QTreeWidgetItem* row = fields->topLevelItem(RowOf(Caption));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(fields->viewport(), Button, {}, fields->visualItemRect(row).center());
  }
  // Goes on to the format panel and ticks the formats with the keys, in the given order.
  void Tick(std::initializer_list<ShippedFormat> Formats) const {
    QTest::mouseClick(Control<QPushButton>("btOut"), Qt::LeftButton);
    QListWidget* list = Control<QListWidget>("cbOutList");
    ASSERT_EQ(list->count(), 30);
    for (ShippedFormat format : Formats) {
      list->setCurrentRow(format);
      QTest::keyClick(list, Qt::Key_Space);
      ASSERT_EQ(list->item(format)->checkState(), Qt::Checked);
    }
  }
  void Generate() const {
    QTest::mouseClick(Control<QPushButton>("btSrcMake"), Qt::LeftButton);
    ASSERT_EQ(ShownPanel(), 5);
  }
  std::string Text() const { return S(Control<TSourceView>("meSQL")->toPlainText()); }
  QTabBar* Tabs() const { return Control<QTabBar>("tcPage"); }

  // Compares the pane's text with the expected file Name. On a difference
  // the text shown is written beside the test's temporary files.
  void ExpectText(const std::string& Name) const {
    const std::string expected =
        ReadBytes(Env("SORVANE_SOURCE_DIR") + "/tests/ui/expected/" + Name);
    const std::string shown = Text();
    if (expected.empty() || shown != Shown(expected)) {
      const std::string actual = ::testing::TempDir() + Name + ".shown";
      WriteBytes(actual, shown);
      ADD_FAILURE() << "the pane differs from " << Name << "; it shows " << actual;
    }
    EXPECT_EQ(Shown(expected).size() + std::count(expected.begin(), expected.end(), '\n'),
              expected.size())
        << Name << " must end every line with CR LF";
  }
};

class GenerationSqlite : public GenerationEndToEnd {
protected:
  void SetUp() override {
    GenerationEndToEnd::SetUp();
    // The sample database in a file DSN, connected as a user does it.
    const std::string dsn = Shop / "shop.dsn";
    WriteBytes(dsn, "[ODBC]\r\nDRIVER=SQLite3\r\nDatabase=" + Shop.Path() + "\r\nNoCreat=1\r\n");
    UseKind(4);
    Type("edDSN", dsn);
    PressConnect();
    ASSERT_TRUE(Errors().empty()) << Errors()[0];
    ASSERT_EQ(Tables(), (std::vector<std::string>{"customers", "products", "orders", "order_lines",
                                                  "order_totals"}));
  }

  db_test::SqliteDatabase Shop{"../../sample/shop.sql"};
};

TEST_F(GenerationSqlite, FlagsAndTicksOfTheSampleProductsGiveTheExpectedText) {
  ChooseTable("products");
  Press("  description", Qt::LeftButton);
  Press("  discontinued", Qt::LeftButton);
  Press("  product_id", Qt::RightButton);
  Press("  sku", Qt::RightButton);
  Tick({kCppQt, kWhere, kUpdate, kInsert});
  Generate();
  ASSERT_EQ(Tabs()->count(), 1);
  EXPECT_EQ(S(Tabs()->tabText(0)), "products");
  ExpectText("sqlite_products.txt");
  QProgressBar* progress = Control<QProgressBar>("pbInc");
  EXPECT_EQ(progress->maximum(), 30);
  EXPECT_EQ(progress->value(), 30);

  // A view: fresh rows again, every field in the output. The ticks stay;
  // the select statement joins them in its place in the list.
  ChooseTable("order_totals");
  Tick({kSelect});
  Generate();
  ASSERT_EQ(Tabs()->count(), 2);
  EXPECT_EQ(S(Tabs()->tabText(1)), "order_totals");
  ExpectText("sqlite_order_totals.txt");
  Tabs()->setCurrentIndex(0);
  ExpectText("sqlite_products.txt");

  // Ctrl+S saves the shown tab's text as generated, CR LF line ends and all,
  // offering the tab's table name.
  const std::string saved = Shop.Path() + ".saved.txt";
  Dialogs.FileAnswers = {saved};
  TSourceView* pane = Control<TSourceView>("meSQL");
  pane->setFocus();
  QTest::keyClick(pane, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(Dialogs.FileRequests.size(), 1u);
  EXPECT_EQ(Dialogs.FileRequests[0].InitialName, "products.txt");
  EXPECT_EQ(ReadBytes(saved),
            ReadBytes(Env("SORVANE_SOURCE_DIR") + "/tests/ui/expected/sqlite_products.txt"));
  std::remove(saved.c_str());
}

TEST_F(GenerationSqlite, ATableChosenDuringARunNamesTheLaterFormatsButNotTheTab) {
  ChooseTable("order_lines");
  Press("  order_id", Qt::RightButton);
  Press("  line_no", Qt::RightButton);
  Tick({kInsert, kDelete});
  // The user chooses another table while the run lets the message loop run
  // after its first format: the fields stay those of order_lines.
  QMetaObject::invokeMethod(
      Window.get(), [this] { ChooseTable("orders"); }, Qt::QueuedConnection);
  Generate();
  ASSERT_EQ(Tabs()->count(), 1);
  EXPECT_EQ(S(Tabs()->tabText(0)), "order_lines");
  ExpectText("sqlite_table_chosen_during_run.txt");
  EXPECT_EQ(RowOf("  note"), 5);  // the rows are those of orders now
}

TEST_F(GenerationSqlite, The65thAnd66thRunsRenameTheLastTab) {
  const std::vector<std::string> tables = {"customers", "order_lines", "orders", "products"};
  auto tableOf = [&](int Run) { return tables[static_cast<std::size_t>(Run) % tables.size()]; };
  // The insert statement names the table and then its first field; a file
  // DSN gives no database name.
  auto firstLines = [&](int Run) {
    const std::string first[] = {"customer_id", "order_id", "order_id", "product_id"};
    return "-- テーブル：" + tableOf(Run) + "\n-- データベース：\nINSERT INTO " + tableOf(Run) +
           " (\n    " + first[Run % 4] + ",\n";
  };
  Tick({kInsert});
  for (int run = 0; run < 66; ++run) {
    ChooseTable(tableOf(run));
    Generate();
    const int tab = std::min(run, 63);
    ASSERT_EQ(Tabs()->count(), tab + 1);
    ASSERT_EQ(Tabs()->currentIndex(), tab);
    ASSERT_EQ(S(Tabs()->tabText(tab)), tableOf(run));
    ASSERT_EQ(Text().rfind(firstLines(run), 0), 0u) << Text();
  }
  for (int tab : {0, 1, 2, 41, 62}) {
    Tabs()->setCurrentIndex(tab);
    EXPECT_EQ(S(Tabs()->tabText(tab)), tableOf(tab));
    EXPECT_EQ(Text().rfind(firstLines(tab), 0), 0u) << "tab " << tab;
  }
}

class GenerationPostgres : public GenerationEndToEnd {
protected:
  void SetUp() override {
    SORVANE_REQUIRE_POSTGRES();
    GenerationEndToEnd::SetUp();
    ASSERT_NO_FATAL_FAILURE(ConnectPostgresDirect());
  }
};

TEST_F(GenerationPostgres, KeyFieldsLoseTheirMarkAndEveryTypeGetsItsQuotes) {
  ChooseTable("customers");
  ASSERT_EQ(RowOf("* customer_id"), 0);
  Press("* customer_id", Qt::RightButton);
  Press("* customer_id", Qt::LeftButton);
  Press("  code", Qt::RightButton);
  Press("  photo", Qt::LeftButton);
  Press("  photo", Qt::MiddleButton);
  Press("  last_seen", Qt::LeftButton);
  Tick({kCSharpAdo, kJavaJdbc, kInsertDollar, kUpdate, kSelect, kUpdateSample});
  Generate();
  EXPECT_EQ(S(Tabs()->tabText(0)), "customers");
  ExpectText("postgres_customers.txt");

  // A key of two columns: both marked, both where fields by their flags only.
  ChooseTable("order_lines");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"* order_no", "* line_no", "  item"}));
  Press("* order_no", Qt::RightButton);
  Press("* line_no", Qt::RightButton);
  Control<QAction>("miFormatChkOff")->trigger();  // "全解除"
  Tick({kWhere, kDelete});
  Generate();
  EXPECT_EQ(Tabs()->count(), 2);
  ExpectText("postgres_order_lines.txt");
}

class GenerationAccess : public GenerationEndToEnd {
protected:
  void SetUp() override {
    File = Env("SORVANE_ACCESS_MDB");
    if (File.empty()) {
      if (!Env("SORVANE_ACCESS_MISSING").empty()) GTEST_SKIP() << Env("SORVANE_ACCESS_MISSING");
      if (db_test::ServicesStarted()) FAIL() << "script/services did not say about the Access file";
      GTEST_SKIP() << "no Access test file: run the tests through script/test";
    }
    GenerationEndToEnd::SetUp();
  }
  std::string File;
};

TEST_F(GenerationAccess, TheDatabaseNameIsTheFilesName) {
  UseKind(2);
  Type("edFileName", File);
  PressConnect();
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  ChooseTable("Users");
  Press("  UserId", Qt::RightButton);
  Press("  UserMarried", Qt::LeftButton);
  Tick({kSelectAt, kInsert});
  Generate();
  EXPECT_EQ(S(Tabs()->tabText(0)), "Users");
  ExpectText("access_users.txt");
}

}  // namespace
