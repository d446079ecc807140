// SPDX-License-Identifier: Apache-2.0
// The bundled sample: script/make-sample builds the shop database and its file
// DSN, and a kind 4 connection through that DSN lists and describes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ADOTable.h"
#include "ConnectionProfile.h"
#include "DbTestSupport.h"
#include "FieldCatalogue.h"

namespace {

using db_test::Env;

// Runs the sample builder as a shell command in a temporary folder, then reads what it made
// through the data-access layer. Each step feeds the next: the file DSN gives the connection
// string, the connection lists the tables, and one table object reads the fields of two of them.
// The expected names, types and sizes mirror the sample schema, so the two must change together.
TEST(Sample, MakeSampleBuildsADatabaseThatKindFourOpens) {
  db_test::TempFolder folder;
  const std::string command =
      "'" + Env("SORVANE_SOURCE_DIR") + "/script/make-sample' '" + (folder / "b") + "' >/dev/null";
  // Everything below reads files that the script writes, so a nonzero exit ends the test here.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string dsn = folder / "b/sample/shop.dsn";
  EXPECT_EQ(ReadDsnFile(dsn),
            "DRIVER=SQLite3;Database=" + (folder / "b/sample/shop.db") + ";NoCreat=1");

  TADOConnection connection;
  connection.SetConnectionString(
      MakeConnectionProfile(dkFileDsn, "", "", "", dsn).ConnectionString);
  connection.Open("", "");
  std::vector<std::string> names;
  connection.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"customers", "products", "orders", "order_lines",
                                             "order_totals"}));

  TADOTable table(connection);
  table.SetTableName("products");
  table.Open();
  std::vector<std::vector<std::string>> rows;
  for (const TFieldRow& row : MakeFieldRows(table.FieldList(), {})) {
    rows.push_back({row.Caption, row.TypeLabel, row.SizeText});
  }
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"  product_id", " カウンタ(int)", " "},
                      {"  sku", "*文字", "8"},
                      {"  title", "*文字", "80"},
                      {"  description", "*メモ", " "},
                      {"  unit_price", " 浮動小数点", " "},
                      {"  stock", " 整数(int)", " "},
                      {"  discontinued", " 数字", " "},
                  }));
  // The table is still open on products. Field 2 there is title, a text, so the date label below
  // also shows that the second Open replaced the old field list.
  table.SetTableName("orders");
  table.Open();
  EXPECT_EQ(TypeLabel(table.Fields(2).DataType), "*日付");
}

}  // namespace
