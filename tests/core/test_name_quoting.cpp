// SPDX-License-Identifier: Apache-2.0
// Names in generated SQL and code: which names each engine needs quoted, the
// field names as parameter and variable names, and the template settings that
// put both into the expansion.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "NameQuoting.h"
#include "ParameterNames.h"
#include "TemplateTestSupport.h"
#include "UnitMkSql.h"

namespace {

using template_test::CrLf;
using template_test::Load;
using template_test::TempFolder;
using Lines = std::vector<std::string>;

// The rules as the Debian drivers report them (quote, folding, keywords in part).
TNameRules Sqlite() {
  // Sensitive means that no folding takes place, so a capital letter alone is no reason for
  // quotes: "Version" stays plain here.
  return TNameRules("\"", TIdentifierCase::Sensitive, {"CREATE", "INDEX", "TABLE"});
}
TNameRules Postgres() {
  // An unquoted name is folded to lower case, so a name with a capital letter would reach the
  // engine changed. "MaxValue" needs quotes for that reason, though it is not in this keyword
  // list.
  return TNameRules("\"", TIdentifierCase::Lower, {"LIMIT", "ANALYZE"});
}
TNameRules Mariadb() {
  // One keyword is given in lower case on purpose of the match: names and list entries must both
  // be compared without regard to case. If only the name were raised to upper case, "limit" would
  // miss this entry and its row would fail.
  return TNameRules("`", TIdentifierCase::Mixed, {"MAXVALUE", "SIGNAL", "KEY", "limit"});
}

// Each name is asked about with NeedsQuotes and passed to Quoted only if the answer is yes. Inside
// a quoted name the engine's own quote character is doubled and the other one is left alone:
// a"quote becomes "a""quote" with double quotes but `a"quote` with backquotes. An empty name
// cannot stand plain, so it becomes a bare pair of quotes.
TEST(NameQuoting, EachEngineQuotesWhatItCannotReadPlain) {
  const struct {
    std::string Name;
    // Default-constructed rules: the quote is ", and capitals do not matter. Words such as "order"
    // are still quoted, while "limit", which only some drivers list, is not.
    std::string Standard;  // no connection
    std::string Sqlite;
    std::string Postgres;
    std::string Mariadb;
  } cases[] = {
      {"id", "id", "id", "id", "id"},
      {"customer_id", "customer_id", "customer_id", "customer_id", "customer_id"},
      {"_x1", "_x1", "_x1", "_x1", "_x1"},
      {"order", "\"order\"", "\"order\"", "\"order\"", "`order`"},
      {"user", "\"user\"", "\"user\"", "\"user\"", "`user`"},
      {"Select", "\"Select\"", "\"Select\"", "\"Select\"", "`Select`"},
      {"rows", "\"rows\"", "\"rows\"", "\"rows\"", "`rows`"},
      // Upper case only where unquoted names fold to lower case.
      {"Version", "Version", "Version", "\"Version\"", "Version"},
      {"UpdatedInDB", "UpdatedInDB", "UpdatedInDB", "\"UpdatedInDB\"", "UpdatedInDB"},
      // The driver's own keywords, whatever their case.
      {"MaxValue", "MaxValue", "MaxValue", "\"MaxValue\"", "`MaxValue`"},
      {"limit", "limit", "limit", "\"limit\"", "`limit`"},
      {"index", "\"index\"", "\"index\"", "\"index\"", "`index`"},
      {"reply-to", "\"reply-to\"", "\"reply-to\"", "\"reply-to\"", "`reply-to`"},
      {"my col", "\"my col\"", "\"my col\"", "\"my col\"", "`my col`"},
      {"1st", "\"1st\"", "\"1st\"", "\"1st\"", "`1st`"},
      {"a\"quote", "\"a\"\"quote\"", "\"a\"\"quote\"", "\"a\"\"quote\"", "`a\"quote`"},
      {"a`b", "\"a`b\"", "\"a`b\"", "\"a`b\"", "`a``b`"},
      {"", "\"\"", "\"\"", "\"\"", "``"},
      // Letters outside ASCII are letters; other characters are not.
      {"顧客名", "顧客名", "顧客名", "顧客名", "顧客名"},
      {"データー", "データー", "データー", "データー", "データー"},
      {"列 一", "\"列 一\"", "\"列 一\"", "\"列 一\"", "`列 一`"},
      {"全角　空白", "\"全角　空白\"", "\"全角　空白\"", "\"全角　空白\"", "`全角　空白`"},
      {"１番", "\"１番\"", "\"１番\"", "\"１番\"", "`１番`"},
      // A mark joins the character before it, so no name begins with one.
      {"\u0903x", "\"\u0903x\"", "\"\u0903x\"", "\"\u0903x\"", "`\u0903x`"},
  };
  // The order must match the expected array in the loop, because the index e pairs the two.
  const TNameRules engines[] = {TNameRules(), Sqlite(), Postgres(), Mariadb()};
  for (const auto& c : cases) {
    const std::string expected[] = {c.Standard, c.Sqlite, c.Postgres, c.Mariadb};
    for (int e = 0; e < 4; ++e) {
      SCOPED_TRACE(c.Name + " on engine " + std::to_string(e));
      const TNameRules& rules = engines[e];
      EXPECT_EQ(rules.NeedsQuotes(c.Name) ? rules.Quoted(c.Name) : c.Name, expected[e]);
    }
  }
  // Upper-folding engines quote lower case letters; a driver without a quote
  // character gets the standard's.
  const TNameRules upper("", TIdentifierCase::Upper, {});
  EXPECT_EQ(upper.Quote(), "\"");
  EXPECT_TRUE(upper.NeedsQuotes("id"));
  EXPECT_FALSE(upper.NeedsQuotes("ID"));
}

// Results come back in the order of the input. Characters that no name can hold become "_", a
// leading digit or mark gets "_" in front, and a keyword of the language gets "_" behind. A name
// that needed no change keeps its spelling even if it comes later, so reply-to, reply_to gives
// reply_to_2, reply_to.
TEST(ParameterNames, AreLegalDistinctAndNeverAKeyword) {
  const struct {
    Lines Names;
    // None has no keywords, so "class" stays as it is; with Java the same list gives "class_".
    TCodeLanguage Language;
    Lines Expected;
  } cases[] = {
      {{"id", "name"}, TCodeLanguage::None, {"id", "name"}},
      {{"reply-to", "reply_to"}, TCodeLanguage::None, {"reply_to_2", "reply_to"}},
      {{"reply_to", "reply-to", "reply to"},
       TCodeLanguage::None,
       {"reply_to", "reply_to_2", "reply_to_3"}},
      {{"my col", "1st", "", "a\"quote"}, TCodeLanguage::None, {"my_col", "_1st", "_", "a_quote"}},
      {{"顧客名", "データ・名"}, TCodeLanguage::None, {"顧客名", "データ_名"}},
      // Engines that ignore the case of parameter names see one name.
      {{"ID", "id"}, TCodeLanguage::None, {"ID", "id_2"}},
      // ... also outside ASCII, as Unicode folds case.
      {{"Ä", "ä", "Straße", "STRASSE"}, TCodeLanguage::None, {"Ä", "ä_2", "Straße", "STRASSE"}},
      {{"ΣΊΣΥΦΟΣ", "σίσυφος", "K", "\u212a"},
       TCodeLanguage::None,
       {"ΣΊΣΥΦΟΣ", "σίσυφος_2", "K", "\u212a_2"}},
      // No name begins with a mark or a digit, of any script; an enclosing
      // mark is no name character at all.
      {{"\u0903", "\u0301a", "\u0663x", "a\u20dd"},
       TCodeLanguage::None,
       {"_\u0903", "_\u0301a", "_\u0663x", "a_"}},
      {{"class", "default", "id"}, TCodeLanguage::None, {"class", "default", "id"}},
      {{"class", "default", "id"}, TCodeLanguage::Java, {"class_", "default_", "id"}},
      {{"class", "class_"}, TCodeLanguage::Python, {"class__2", "class_"}},
      {{"from", "None", "none"}, TCodeLanguage::Python, {"from_", "None_", "none"}},
      {{"ref", "string", "operator"}, TCodeLanguage::CSharp, {"ref_", "string_", "operator_"}},
      {{"emit", "readonly", "delete"}, TCodeLanguage::Cpp, {"emit_", "readonly", "delete_"}},
      // Keywords only: predeclared names ("string"), contextual and soft
      // keywords ("type" in TypeScript, "data" in Kotlin, "union" in Rust)
      // can be names.
      {{"type", "func", "range", "string"},
       TCodeLanguage::Go,
       {"type_", "func_", "range_", "string"}},
      {{"function", "let", "eval", "type", "number"},
       TCodeLanguage::TypeScript,
       {"function_", "let_", "eval_", "type", "number"}},
      {{"fun", "val", "when", "data"}, TCodeLanguage::Kotlin, {"fun_", "val_", "when_", "data"}},
      {{"fn", "match", "dyn", "try", "union", "_"},
       TCodeLanguage::Rust,
       {"fn_", "match_", "dyn_", "try_", "union", "__"}},
      {{"fn", "fun", "func"}, TCodeLanguage::Go, {"fn", "fun", "func_"}},
  };
  for (const auto& c : cases) {
    // front() needs at least one name, so a row with an empty list cannot be added here.
    SCOPED_TRACE(c.Names.front());
    EXPECT_EQ(ParameterNames(c.Names, c.Language), c.Expected);
  }
  // Blanks around the value are dropped, but its case counts. Anything unknown gives None rather
  // than an error.
  EXPECT_EQ(CodeLanguageOf(" PYTHON "), TCodeLanguage::Python);
  EXPECT_EQ(CodeLanguageOf("python"), TCodeLanguage::None);
  // The last three entries hold near misses: another case, another name for a language, and a
  // language without an entry. They must not be matched loosely.
  const std::pair<const char*, TCodeLanguage> named[] = {{"CPP", TCodeLanguage::Cpp},
                                                         {"JAVA", TCodeLanguage::Java},
                                                         {"CSHARP", TCodeLanguage::CSharp},
                                                         {"GO", TCodeLanguage::Go},
                                                         {"TYPESCRIPT", TCodeLanguage::TypeScript},
                                                         {"KOTLIN", TCodeLanguage::Kotlin},
                                                         {"RUST", TCodeLanguage::Rust},
                                                         {"Rust", TCodeLanguage::None},
                                                         {"GOLANG", TCodeLanguage::None},
                                                         {"JAVASCRIPT", TCodeLanguage::None}};
  for (const auto& [value, language] : named) EXPECT_EQ(CodeLanguageOf(value), language) << value;
}

// Fixture for tests that run a template through loading and expansion. FormatCatalogue outlives a
// single test, so it is cleared before and after, and no test sees templates left by another.
class NameSettingsTest : public ::testing::Test {
protected:
  void SetUp() override { FormatCatalogue.Clear(); }
  void TearDown() override { FormatCatalogue.Clear(); }

  // Loads one template of Text (lines joined by CR LF) and expands it.
  std::string Expand(const Lines& Text, const Lines& Output, const Lines& Where,
                     const std::string& Table, const TNameRules& Rules = TNameRules()) {
    // The same file name is used on each call, so a test can expand several templates in turn,
    // each replacing the one before.
    template_test::WriteBytes(folder / "t.txt", CrLf(Text));
    Load(folder.Slash());
    std::string source;
    TRunInputs inputs;
    inputs.OutputFields = Output;
    inputs.WhereFields = Where;
    inputs.DatabaseName = "db";
    // SchemaName and BareTableName are left unset, so the table is treated as one name: a"b is
    // quoted as a whole.
    inputs.TableName = Table;
    inputs.Names = Rules;
    MakeSource(inputs, 0, source);
    return source;
  }

  // GoogleTest builds a new fixture object for each TEST_F, so the folder is shared by the calls
  // within one test but not between tests.
  TempFolder folder;
};

// The expansion ends with this line whatever the template holds, so each expected text has it
// appended.
const std::string kClosing = "----------------------------------------------------------\r\n";

TEST_F(NameSettingsTest, NameQuoteQuotesTableAndFieldsWithTheSeparatorsOutside) {
  // The first character of an entry is a mark and not part of the name. With "*" the dummy value
  // is put between the #TEXTQ characters, giving '0'; with a blank it stays 0.
  const Lines output = {" id", "*my col", " order"};
  const Lines where = {" id", " Version"};
  // A "##F" line is repeated for each output field and a "##W" line for each condition. Every
  // field line but the last gets ", " at its end, and "###C#" inserts the same separator where it
  // stands, so "##F###FIELD####C#" gives "id, , " for the first field and plain "order" for the
  // last. From the second condition on, " AND" takes the place of the leading WHERE.
  const Lines body = {"INSERT INTO ###TABLE# (",
                      "##F    ###FIELD#",
                      ") VALUES (",
                      "##F    ###DUMMY#",
                      ");",
                      "UPDATE ###TABLE# SET",
                      "##F    ###FIELD# = ###DUMMY#",
                      "##WWHERE ###FIELD# = ###DUMMY#",
                      "##F###FIELD####C#",
                      "-- ###DATABASE#"};
  const Lines settings = {"#TEXTQ='", "#DUMMY=0", "#FIELDSEP=,", "#WHERESEP=AND"};
  // Builds the template with the one setting under test placed among the other settings, ahead of
  // the body.
  auto with = [&](const std::string& Setting) {
    Lines text = settings;
    if (!Setting.empty()) text.push_back(Setting);
    text.insert(text.end(), body.begin(), body.end());
    return text;
  };
  // The Postgres rules are passed even though the setting is absent. "user", "my col", "order" and
  // "Version" all need quotes under them, so their plain form shows that the rules alone change
  // nothing.
  const std::string plain = Expand(with(""), output, where, "user", Postgres());
  EXPECT_EQ(plain, CrLf({"INSERT INTO user (", "    id, ", "    my col, ", "    order",
                         ") VALUES (", "    0, ", "    '0', ", "    0", ");", "UPDATE user SET",
                         "    id = 0, ", "    my col = '0', ", "    order = 0", "WHERE id = 0",
                         " AND Version = 0", "id, , ", "my col, , ", "order", "-- db"}) +
                       kClosing);
  // Other values, and a lower-case "on", change nothing.
  EXPECT_EQ(Expand(with("#NAMEQUOTE=on"), output, where, "user", Postgres()), plain);
  EXPECT_EQ(Expand(with("#NAMEQUOTE=YES"), output, where, "user", Postgres()), plain);

  // Blanks around ON are ignored. Only names that need it are quoted: id stays plain, and the
  // separators stay outside the quotes. The database name is not quoted.
  EXPECT_EQ(Expand(with("#NAMEQUOTE= ON "), output, where, "user", Postgres()),
            CrLf({"INSERT INTO \"user\" (", "    id, ", "    \"my col\", ", "    \"order\"",
                  ") VALUES (", "    0, ", "    '0', ", "    0", ");", "UPDATE \"user\" SET",
                  "    id = 0, ", "    \"my col\" = '0', ", "    \"order\" = 0", "WHERE id = 0",
                  " AND \"Version\" = 0", "id, , ", "\"my col\", , ", "\"order\"", "-- db"}) +
                kClosing);
  // ALWAYS does not ask whether quotes are needed, so even t and id get them, in the backquotes of
  // the rules passed in.
  EXPECT_EQ(Expand(with("#NAMEQUOTE=ALWAYS"), output, where, "t", Mariadb()),
            CrLf({"INSERT INTO `t` (", "    `id`, ", "    `my col`, ", "    `order`", ") VALUES (",
                  "    0, ", "    '0', ", "    0", ");", "UPDATE `t` SET", "    `id` = 0, ",
                  "    `my col` = '0', ", "    `order` = 0", "WHERE `id` = 0", " AND `Version` = 0",
                  "`id`, , ", "`my col`, , ", "`order`", "-- db"}) +
                kClosing);
}

// When names are quoted and both parts are known, "###TABLE#" is built again from the parts:
// ALWAYS makes "nc"."customers" out of nc.customers. Escaping works without quoting too, on the
// quotes already in the listed name; with both settings the name is quoted first and escaped
// afterwards.
TEST_F(NameSettingsTest, TableSchemaAndTableNameByTheNameSettings) {
  // The table as listed: "###TABLE#" as it stands, or each part written as a
  // name; "###SCHEMA#" written as a name; "###TABLENAME#" never quoted.
  const Lines body = {"[###TABLE#][###SCHEMA#][###TABLENAME#][###DATABASE#]"};
  const struct {
    // Listed is the table as shown to the user, quotes included; Schema and Bare are its parts
    // without quotes. With both parts empty, "###TABLENAME#" falls back to Listed and "###SCHEMA#"
    // is empty.
    std::string Setting, Listed, Schema, Bare, Expected;
  } cases[] = {
      {"", "plain", "", "", "[plain][][plain][db]"},
      {"", "\"Sales Dept\".\"Order\"", "Sales Dept", "Order",
       "[\"Sales Dept\".\"Order\"][Sales Dept][Order][db]"},
      {"#NAMEQUOTE=ON", "\"Sales Dept\".\"Order\"", "Sales Dept", "Order",
       "[\"Sales Dept\".\"Order\"][\"Sales Dept\"][Order][db]"},
      {"#NAMEQUOTE=ON", "nc.customers", "nc", "customers", "[nc.customers][nc][customers][db]"},
      {"#NAMEQUOTE=ALWAYS", "nc.customers", "nc", "customers",
       "[\"nc\".\"customers\"][\"nc\"][customers][db]"},
      {"#NAMEQUOTE=ON", "Plain Name", "", "", "[\"Plain Name\"][][Plain Name][db]"},
      {"#NAMEESCAPE=BACKSLASH", "\"a b\".t", "a b", "t", "[\\\"a b\\\".t][a b][t][db]"},
      {"#NAMEQUOTE=ON\r\n#NAMEESCAPE=BACKSLASH", "\"a b\".t", "a b", "t",
       "[\\\"a b\\\".t][\\\"a b\\\"][t][db]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Setting + " " + c.Listed);
    Lines text = {"#TITLE=t"};
    // One row holds two settings joined by CR LF. They can go in as a single element because CrLf
    // joins the lines with the same characters.
    if (!c.Setting.empty()) text.push_back(c.Setting);
    text.insert(text.end(), body.begin(), body.end());
    template_test::WriteBytes(folder / "t.txt", CrLf(text));
    Load(folder.Slash());
    // The inputs are filled here instead of through Expand, which has no way to pass the schema
    // and the bare table name.
    TRunInputs inputs;
    inputs.DatabaseName = "db";
    inputs.TableName = c.Listed;
    inputs.SchemaName = c.Schema;
    inputs.BareTableName = c.Bare;
    inputs.Names = Postgres();
    std::string source;
    MakeSource(inputs, 0, source);
    EXPECT_EQ(source, c.Expected + "\r\n" + kClosing);
  }
}

// Follows a"b through both steps: quoting gives "a""b", then a backslash goes before each of the
// four quotes, so the Java string literal stays closed where the template closes it.
TEST_F(NameSettingsTest, ParamsAndEscapesMakeLegalCode) {
  // No separator is added at the end of the "##F" lines here, so "###C#" places the comma inside
  // the string, and the q.set lines have none.
  const Lines text = {"#AUTOQUO=OFF",
                      "#FIELDSEP=,",
                      "#NAMEQUOTE=ON",
                      "#NAMEESCAPE=BACKSLASH",
                      "#LANGUAGE=JAVA",
                      "String sql = \"UPDATE ###TABLE# SET \"",
                      "##F    + \"###FIELD# = :###PARAM####C#\"",
                      "##W    + \" WHERE ###FIELD# = :###PARAM#\";",
                      "##Fq.set(\"###PARAM#\", ###PARAM#);"};
  // The parameter names must be the same wherever they appear: "class" is both an output field and
  // a condition and is class_ in the SQL text and in the q.set call. reply-to gives way to the
  // field that is already named reply_to.
  EXPECT_EQ(
      Expand(text, {" a\"b", " reply-to", " reply_to", " class"}, {" class"}, "Order", Postgres()),
      CrLf({"String sql = \"UPDATE \\\"Order\\\" SET \"", "    + \"\\\"a\\\"\\\"b\\\" = :a_b, \"",
            "    + \"\\\"reply-to\\\" = :reply_to_2, \"", "    + \"reply_to = :reply_to, \"",
            "    + \"class = :class_\"", "    + \" WHERE class = :class_\";",
            "q.set(\"a_b\", a_b);", "q.set(\"reply_to_2\", reply_to_2);",
            "q.set(\"reply_to\", reply_to);", "q.set(\"class_\", class_);"}) +
          kClosing);
  // Verbatim strings double the quote instead.
  EXPECT_EQ(Expand({"#NAMEQUOTE=ON", "#NAMEESCAPE=DOUBLE", "@\"SELECT * FROM ###TABLE#\""}, {}, {},
                   "a\"b"),
            CrLf({"@\"SELECT * FROM \"\"a\"\"\"\"b\"\"\""}) + kClosing);
}

}  // namespace
