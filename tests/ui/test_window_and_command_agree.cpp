// SPDX-License-Identifier: Apache-2.0
// The window and sorvane-gen side by side: the same connection, table, flags
// and ticked formats, once through the window's generation run and once
// through the built executable run as a process. The pane must show exactly
// the command's standard output, whose every line ends in CR LF; where the
// window's end-to-end test has an expected file, the output is that file.
// Databases: the sample shop database in SQLite and PostgreSQL.
#include <QAction>
#include <QListWidget>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ConnectWindowTestSupport.h"
#include "DbTestSupport.h"
#include "SourceView.h"
#include "SqliteTestSupport.h"

namespace {

using namespace connect_test;
using db_test::Env;

constexpr int kFormatCount = 30;

std::string Quoted(const std::string& Text) {
  std::string out = "'";
  for (char c : Text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The text the pane shows for a CR LF text: one line per CR LF line.
std::string Shown(const std::string& Text) {
  std::string shown;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (!(Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')) shown += Text[i];
  }
  return shown;
}

std::vector<int> EveryFormat() {
  std::vector<int> all;
  for (int i = 0; i < kFormatCount; ++i) all.push_back(i);
  return all;
}

// One run: the table, the presses on its field rows in the window with the
// command's options that mean the same, the ticked formats (list positions
// from 0), and the expected file of tests/ui/expected when there is one.
struct Case {
  std::string Table;
  std::vector<std::pair<std::string, Qt::MouseButton>> Presses;
  std::vector<std::string> Options;
  std::vector<int> Ticks;
  std::string Expected;
};

class WindowAndCommand : public ConnectWindow {
protected:
  void SetUp() override {
    CopyShippedFormats();
    Open();
  }

  // The window's run of Run: fresh rows of its table, the presses, the ticks.
  std::string WindowText(const Case& Run) const {
    ChooseTable(Run.Table);
    QTreeWidget* fields = Control<QTreeWidget>("lvField");
    for (const auto& [caption, button] : Run.Presses) {
      const QTreeWidgetItem* row = nullptr;
      for (int i = 0; i < fields->topLevelItemCount(); ++i) {
        if (S(fields->topLevelItem(i)->text(0)) == caption) row = fields->topLevelItem(i);
      }
      if (row == nullptr) {
        ADD_FAILURE() << "no row " << caption;
        return {};
      }
      QTest::mouseClick(fields->viewport(), button, {}, fields->visualItemRect(row).center());
    }
    QTest::mouseClick(Control<QPushButton>("btOut"), Qt::LeftButton);
    Control<QAction>("miFormatChkOff")->trigger();
    QListWidget* list = Control<QListWidget>("cbOutList");
    EXPECT_EQ(list->count(), kFormatCount);
    for (int format : Run.Ticks) {
      list->setCurrentRow(format);
      QTest::keyClick(list, Qt::Key_Space);
      EXPECT_EQ(list->item(format)->checkState(), Qt::Checked);
    }
    QTest::mouseClick(Control<QPushButton>("btSrcMake"), Qt::LeftButton);
    EXPECT_EQ(ShownPanel(), 5);
    return S(Control<TSourceView>("meSQL")->toPlainText());
  }

  // The command's standard output for Run; Connection are its connection options.
  std::string CommandText(const Case& Run, const std::vector<std::string>& Connection) const {
    std::vector<std::string> args = Connection;
    args.insert(args.end(), {"--formats-dir", Program.Formats(), "generate", Run.Table});
    args.insert(args.end(), Run.Options.begin(), Run.Options.end());
    for (int format : Run.Ticks) args.push_back("--format=" + std::to_string(format + 1));
    std::string command = "exec " + Quoted(SORVANE_GEN);
    for (const std::string& arg : args) command += " " + Quoted(arg);
    const std::string out = Program / "out";
    const std::string err = Program / "err";
    command += " </dev/null >" + Quoted(out) + " 2>" + Quoted(err);
    const int status = std::system(("/bin/sh -c " + Quoted(command)).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadBytes(err);
    return ReadBytes(out);
  }

  void ExpectSame(const std::vector<Case>& Runs, const std::vector<std::string>& Connection) const {
    for (const Case& run : Runs) {
      SCOPED_TRACE(run.Table + (run.Expected.empty() ? "" : " (" + run.Expected + ")"));
      const std::string shown = WindowText(run);
      const std::string written = CommandText(run, Connection);
      EXPECT_FALSE(written.empty());
      EXPECT_EQ(shown, Shown(written));
      EXPECT_EQ(Shown(written).size() + std::count(written.begin(), written.end(), '\n'),
                written.size())
          << "every line of the output must end with CR LF";
      if (!run.Expected.empty()) {
        EXPECT_EQ(written,
                  ReadBytes(Env("SORVANE_SOURCE_DIR") + "/tests/ui/expected/" + run.Expected));
      }
    }
  }
};

TEST_F(WindowAndCommand, TheSampleInSqliteGivesTheSameBytes) {
  db_test::SqliteDatabase shop{"../../sample/shop.sql"};
  const std::string dsn = shop / "shop.dsn";
  WriteBytes(dsn, "[ODBC]\r\nDRIVER=SQLite3\r\nDatabase=" + shop.Path() + "\r\nNoCreat=1\r\n");
  UseKind(4);
  Type("edDSN", dsn);
  PressConnect();
  ASSERT_TRUE(Errors().empty()) << Errors()[0];

  std::vector<Case> runs = {
      {"products",
       {{"  description", Qt::LeftButton},
        {"  discontinued", Qt::LeftButton},
        {"  product_id", Qt::RightButton},
        {"  sku", Qt::RightButton}},
       {"--skip", "description", "--skip=discontinued", "--where", "product_id", "--where=sku"},
       {10, 5, 2, 0},
       "sqlite_products.txt"},
      {"order_totals", {}, {}, {10, 5, 2, 1, 0}, "sqlite_order_totals.txt"},
      // A where field that is also left out, and a field pressed twice.
      {"order_lines",
       {{"  order_id", Qt::RightButton},
        {"  order_id", Qt::LeftButton},
        {"  quantity", Qt::LeftButton},
        {"  quantity", Qt::LeftButton}},
       {"--where", "order_id", "--skip", "order_id"},
       {13, 3, 8},
       ""},
  };
  for (const std::string& table : Tables()) runs.push_back({table, {}, {}, EveryFormat(), ""});
  ExpectSame(runs, {"--kind", "4", "--dsn", dsn});
}

TEST_F(WindowAndCommand, PostgresGivesTheSameBytes) {
  SORVANE_REQUIRE_POSTGRES();
  ASSERT_NO_FATAL_FAILURE(ConnectPostgresDirect());
  ASSERT_EQ(Tables(), db_test::kPgTables);

  std::vector<Case> runs = {
      {"customers",
       {{"* customer_id", Qt::RightButton},
        {"* customer_id", Qt::LeftButton},
        {"  code", Qt::RightButton},
        {"  photo", Qt::LeftButton},
        {"  photo", Qt::MiddleButton},
        {"  last_seen", Qt::LeftButton}},
       {"--where", "customer_id", "--skip", "customer_id", "--where", "code", "--skip", "photo",
        "--skip", "last_seen"},
       {13, 11, 9, 2, 1, 15},
       "postgres_customers.txt"},
      // The key fields as where fields: pressed in the window, looked up by the command.
      {"order_lines",
       {{"* order_no", Qt::RightButton}, {"* line_no", Qt::RightButton}},
       {"--where-keys"},
       {5, 3},
       "postgres_order_lines.txt"},
  };
  // Every listed table, "other.elsewhere" of a schema off the search path too.
  for (const std::string& table : Tables()) runs.push_back({table, {}, {}, EveryFormat(), ""});
  ExpectSame(runs, {"--connect", db_test::PgDirectString(), "--kind", "0", "--user",
                    Env("SORVANE_PG_USER"), "--password-env", "SORVANE_PG_PASSWORD"});
}

}  // namespace
