// SPDX-License-Identifier: Apache-2.0
// Japanese table and column names through the window: the table list, the
// field rows, the generated text and the clipboard, from SQLite (whose driver
// reports column names in UTF-8 bytes) and from PostgreSQL with the key lookup.
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QTabBar>

#include "ConnectWindowTestSupport.h"
#include "DbTestSupport.h"
#include "SourceView.h"
#include "SqliteTestSupport.h"

namespace {

using namespace connect_test;
using db_test::Env;

const std::string kTable = "日本語 テーブル";

class JapaneseNames : public ConnectWindow {
protected:
  // A format that puts every output field, its quotes and the table into the text.
  void SetUp() override {
    WriteBytes(Program.Formats() + "/a.txt",
               "#TITLE=Fields\r\n#TEXTQ='\r\n#AUTOQUO=OFF\r\n#FIELDSEP=,\r\n"
               "TABLE [###TABLE#]\r\n##F###INDEX#:###Q####FIELD####Q####C#\r\n");
    Open();
  }

  // Ticks the format, generates, and returns the text the pane shows.
  std::string Generate() const {
    QTest::mouseClick(Control<QPushButton>("btOut"), Qt::LeftButton);
    QListWidget* formats = Control<QListWidget>("cbOutList");
    formats->setCurrentRow(0);
    QTest::keyClick(formats, Qt::Key_Space);
    EXPECT_EQ(formats->item(0)->checkState(), Qt::Checked);
    QTest::mouseClick(Control<QPushButton>("btSrcMake"), Qt::LeftButton);
    EXPECT_EQ(ShownPanel(), 5);
    return S(Control<TSourceView>("meSQL")->toPlainText());
  }
  // What Ctrl+A, Ctrl+C in the result pane put on the clipboard.
  std::string Copied() const {
    TSourceView* result = Control<TSourceView>("meSQL");
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(result, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(result, Qt::Key_C, Qt::ControlModifier);
    return S(QGuiApplication::clipboard()->text());
  }
};

TEST_F(JapaneseNames, SqliteNamesShowAndGenerateWithoutTerminators) {
  db_test::SqliteDatabase database{"sqlite_japanese_schema.sql"};
  UseKind(4);
  UseDirect(database.ConnectionString());
  PressConnect();
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_EQ(Panel(1), "3テーブル");
  EXPECT_EQ(Tables(), (std::vector<std::string>{kTable, "長い名前", "ビュー"}));

  ChooseTable(kTable);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"  列 一", " 整数(int)", " ", "出力", "-"},
                                      {"  名前", "*文字", "10", "出力", "-"}}));
  const std::string text =
      "TABLE [" + kTable + "]\n1:列 一, \n2:'名前'\n" + std::string(58, '-') + "\n";
  EXPECT_EQ(Generate(), text);
  EXPECT_EQ(S(Control<QTabBar>("tcPage")->tabText(0)), kTable);
  EXPECT_EQ(Copied(), text);

  ChooseTable("ビュー");
  EXPECT_EQ(Captions(), std::vector<std::string>{"  別名"});
  EXPECT_TRUE(Errors().empty());
}

TEST_F(JapaneseNames, PostgresKeyColumnsAreMarkedByTheirJapaneseNames) {
  SORVANE_REQUIRE_POSTGRES();
  ASSERT_NO_FATAL_FAILURE(ConnectPostgresDirect());
  EXPECT_EQ(Tables(), db_test::kPgTables);

  ChooseTable(kTable);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"* 列 一", " 整数(int)", " ", "出力", "-"},
                                      {"  名前", "*ワイド文字", "10", "出力", "-"}}));
  EXPECT_EQ(Generate(),
            "TABLE [" + kTable + "]\n1:列 一, \n2:'名前'\n" + std::string(58, '-') + "\n");
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
