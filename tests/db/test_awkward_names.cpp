// SPDX-License-Identifier: Apache-2.0
// Generated SQL for tables whose names broke it before: "user" and "order",
// keywords as column names, mixed case, "-", a blank, the engine's quote
// character, a Japanese name, and two names that make one parameter name. On
// SQLite, PostgreSQL and MariaDB every shipped SQL format is expanded with the
// connection's name rules and the fields' facts, and the engine runs each
// statement in a transaction that is rolled back: it may refuse a dummy value,
// never a name, and a type-correct sample only by a constraint.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ADOConnection.h"
#include "ADOTable.h"
#include "DbTestSupport.h"
#include "DriverPrimaryKeys.h"
#include "FieldCatalogue.h"
#include "FieldFacts.h"
#include "GenerationJob.h"
#include "NameQuoting.h"
#include "ScratchDatabase.h"
#include "SqliteTestSupport.h"
#include "TemplateTestSupport.h"
#include "UnitMkSql.h"

namespace {

using db_test::Env;
using scratch_db::TMariaDbScratch;
using scratch_db::TOutcome;
using scratch_db::TPostgresScratch;
using scratch_db::TRawConnection;
using scratch_db::TScratchDatabase;
using scratch_db::TSqliteScratch;

// ---------------------------------------------------------------------------
// The engines.

enum class TEngine { Sqlite, Postgres, MariaDb };

// ---------------------------------------------------------------------------
// The shipped SQL formats and how each engine runs them.

// What a format's text is: a whole statement, a list of field names, a
// WHERE clause, a statement with parameters, or a statement with the sample
// values of the fields' types, which the engine must take as they stand.
enum class TShape { Statement, FieldList, WhereClause, Parameters, Samples };

struct TSqlFormat {
  const char* File;
  TShape Shape;
  char Mark;            // what starts a parameter: '?', ':', '@' or '$'
  bool OnOutputFields;  // one parameter per output field, or else per where field
};

const TSqlFormat kSqlFormats[] = {
    {"01_insert.txt", TShape::Statement, 0, false},
    {"02_select.txt", TShape::Statement, 0, false},
    {"03_update.txt", TShape::Statement, 0, false},
    {"04_delete.txt", TShape::Statement, 0, false},
    {"05_field_list.txt", TShape::FieldList, 0, false},
    {"06_where.txt", TShape::WhereClause, 0, false},
    {"07_insert_question.txt", TShape::Parameters, '?', true},
    // The where fields are output fields too, under the same names.
    {"08_update_colon.txt", TShape::Parameters, ':', true},
    {"09_select_at.txt", TShape::Parameters, '@', false},
    {"10_insert_dollar.txt", TShape::Parameters, '$', true},
    {"15_insert_sample.txt", TShape::Samples, 0, false},
    {"16_update_sample.txt", TShape::Samples, 0, false},
};

// The distinct parameter names after Mark in Sql, outside quoted names and
// strings (Quote is the engine's name quote).
std::vector<std::string> ParameterNamesIn(const std::string& Sql, char Mark,
                                          const std::string& Quote) {
  std::vector<std::string> names;
  char inside = 0;
  for (std::size_t i = 0; i < Sql.size(); ++i) {
    const char c = Sql[i];
    if (inside != 0) {
      if (c == inside) inside = 0;
      continue;
    }
    if (c == '\'' || (Quote.size() == 1 && c == Quote[0])) {
      inside = c;
      continue;
    }
    if (c != Mark) continue;
    std::size_t end = i + 1;
    while (end < Sql.size() && std::string(" \n,);").find(Sql[end]) == std::string::npos) ++end;
    const std::string name = Sql.substr(i + 1, end - i - 1);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    i = end - 1;
  }
  return names;
}

// How an engine runs a statement with parameters.
enum class TParameterWay {
  OdbcPrepare,     // SQLPrepare, every parameter NULL, SQLExecute
  PgPrepare,       // PostgreSQL's PREPARE name AS ...
  AsUserVariable,  // run as it stands: @name is a user variable (NULL)
  SqliteProgram,   // the sqlite3 program, which leaves unbound parameters NULL
  NotApplicable,
};

struct TParameterRule {
  const char* File;
  TParameterWay Way;
  const char* Why;  // for NotApplicable
};

// A name and how the engine's rules write it.
struct TQuotedForm {
  const char* Name;
  const char* Written;
};

struct TEngineCase {
  const char* Label;
  TEngine Engine;
  std::vector<TParameterRule> Parameters;
  std::vector<TQuotedForm> QuotedForms;
  // The field names of the two tables as the driver reports them.
  std::vector<std::string> UserFields;
  std::vector<std::string> OrderFields;
};

std::vector<std::string> UserFields(const std::string& QuoteName) {
  return {"id",       "Version", "select",  "from",     "default",    "rows",
          "table",    "column",  "offset",  "MaxValue", "Signal",     "reply-to",
          "reply_to", "my col",  QuoteName, "顧客名",   "UpdatedInDB"};
}

const std::vector<std::string> kOrderFields = {"order no", "Line",  "key",    "limit",
                                               "desc",     "group", "amount", "注文日"};

const TEngineCase kEngines[] = {
    {"SQLite",
     TEngine::Sqlite,
     // SQLite takes all four kinds of parameter mark, but its ODBC driver
     // counts "?" marks only and refuses a statement with others.
     {{"07_insert_question.txt", TParameterWay::OdbcPrepare, ""},
      {"08_update_colon.txt", TParameterWay::SqliteProgram, ""},
      {"09_select_at.txt", TParameterWay::SqliteProgram, ""},
      {"10_insert_dollar.txt", TParameterWay::SqliteProgram, ""}},
     {{"user", "\"user\""},
      {"order", "\"order\""},
      {"a\"quote", "\"a\"\"quote\""},
      {"reply-to", "\"reply-to\""},
      {"my col", "\"my col\""},
      // A keyword of SQLite's own that its driver leaves out of the keywords
      // it reports; unquoted, it is a syntax error.
      {"limit", "\"limit\""},
      // Unquoted names keep their letter case.
      {"Version", "Version"},
      {"id", "id"},
      {"reply_to", "reply_to"},
      {"顧客名", "顧客名"}},
     UserFields("a\"quote"),
     kOrderFields},
    {"PostgreSQL",
     TEngine::Postgres,
     {{"07_insert_question.txt", TParameterWay::OdbcPrepare, ""},
      {"08_update_colon.txt", TParameterWay::NotApplicable,
       "PostgreSQL has no named parameters; :name is a psql variable"},
      {"09_select_at.txt", TParameterWay::NotApplicable,
       "@ is PostgreSQL's absolute-value operator, not a parameter mark"},
      {"10_insert_dollar.txt", TParameterWay::PgPrepare, ""}},
     // Unquoted names fold to lower case: an upper-case letter needs quotes.
     {{"user", "\"user\""},
      {"order", "\"order\""},
      {"Version", "\"Version\""},
      {"UpdatedInDB", "\"UpdatedInDB\""},
      {"a\"quote", "\"a\"\"quote\""},
      {"reply-to", "\"reply-to\""},
      {"limit", "\"limit\""},
      {"id", "id"},
      {"reply_to", "reply_to"},
      {"顧客名", "顧客名"}},
     UserFields("a\"quote"),
     kOrderFields},
    {"MariaDB",
     TEngine::MariaDb,
     {{"07_insert_question.txt", TParameterWay::OdbcPrepare, ""},
      {"08_update_colon.txt", TParameterWay::NotApplicable, "MariaDB has no :name parameters"},
      {"09_select_at.txt", TParameterWay::AsUserVariable, ""},
      {"10_insert_dollar.txt", TParameterWay::NotApplicable, "MariaDB has no $n parameters"}},
     // Names are compared without letter case; MAXVALUE and SIGNAL are keywords
     // of MariaDB's own, from its driver.
     {{"user", "`user`"},
      {"order", "`order`"},
      {"MaxValue", "`MaxValue`"},
      {"Signal", "`Signal`"},
      {"a`b", "`a``b`"},
      {"reply-to", "`reply-to`"},
      {"my col", "`my col`"},
      {"Version", "Version"},
      {"id", "id"},
      {"reply_to", "reply_to"},
      {"顧客名", "顧客名"}},
     UserFields("a`b"),
     kOrderFields},
};

// The keys of the two tables, in key order.
const std::vector<std::string> kUserKeys = {"id"};
const std::vector<std::string> kOrderKeys = {"order no", "Line"};

// The texts of a run, one per format: split after each line of 58 dashes,
// with the "--" comment lines and the blanks at the ends dropped.
std::vector<std::string> StatementsOf(const std::string& RunText) {
  const std::string dashes(58, '-');
  std::vector<std::string> statements;
  std::string current;
  std::istringstream in(RunText);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == dashes) {
      const std::size_t first = current.find_first_not_of(" \n");
      const std::size_t last = current.find_last_not_of(" \n");
      statements.push_back(first == std::string::npos ? std::string()
                                                      : current.substr(first, last - first + 1));
      current.clear();
    } else if (line.compare(0, 2, "--") != 0) {
      current += line + "\n";
    }
  }
  EXPECT_EQ(current.find_first_not_of(" \n"), std::string::npos)
      << "text after the last closing line:\n"
      << current;
  return statements;
}

std::string WithoutFinalSemicolon(std::string Sql) {
  while (!Sql.empty() && (Sql.back() == ';' || Sql.back() == '\n' || Sql.back() == ' ')) {
    Sql.pop_back();
  }
  return Sql;
}

// Whether the engine refused only the sample value or the NULL parameters: a
// data exception (class 22) or a broken constraint (class 23). SQLite's
// driver reports a broken constraint as HY000.
bool RefusesOnlyTheValue(TEngine Engine, const TOutcome& Outcome) {
  const std::string state = Outcome.State.substr(0, 2);
  if (state == "22" || state == "23") return true;
  return Engine == TEngine::Sqlite && Outcome.State == "HY000" &&
         Outcome.Message.find("constraint failed") != std::string::npos;
}

// Runs Sql in the sqlite3 program on the database file Path, in a transaction
// that is rolled back.
TOutcome RunInSqliteProgram(const std::string& Path, const std::string& Sql) {
  db_test::TempFolder folder;
  const std::string input = folder / "in.sql";
  const std::string errors = folder / "errors.txt";
  db_test::WriteBytes(input, ".timeout 5000\nBEGIN;\n" + Sql + "\nROLLBACK;\n");
  const std::string command =
      "sqlite3 -bail '" + Path + "' < '" + input + "' > /dev/null 2> '" + errors + "'";
  const int status = std::system(command.c_str());
  TOutcome outcome;
  outcome.Message = test_support::ReadBytes(errors);
  if (status != 0 || !outcome.Message.empty()) {
    outcome.Ok = false;
    outcome.State = "HY000";
  }
  return outcome;
}

class AwkwardNames : public ::testing::TestWithParam<TEngineCase> {
protected:
  void SetUp() override {
    const TEngineCase& engine = GetParam();
    if (engine.Engine == TEngine::Postgres) SORVANE_REQUIRE_POSTGRES();
    if (engine.Engine == TEngine::MariaDb) SORVANE_REQUIRE_MARIADB();
    switch (engine.Engine) {
      case TEngine::Sqlite:
        Scratch = std::make_unique<TSqliteScratch>("awkward_double_quotes.sql");
        break;
      case TEngine::Postgres:
        Scratch = std::make_unique<TPostgresScratch>(
            scratch_db::TScratchSetup{"sorvane_awkward_", "awkward_double_quotes.sql"});
        break;
      case TEngine::MariaDb:
        Scratch = std::make_unique<TMariaDbScratch>(
            scratch_db::TScratchSetup{"sorvane_scratch_", "awkward_mariadb.sql"});
        break;
    }
    Connection.SetConnectionString(Scratch->AdoString);
    Connection.Open(Scratch->User, Scratch->Password);

    // The shipped formats, in the order of the format list.
    const std::vector<std::string> files = template_test::LoadShippedFormats();
    for (const TSqlFormat& format : kSqlFormats) {
      const auto at = std::find(files.begin(), files.end(), format.File);
      ASSERT_NE(at, files.end()) << format.File << " is not shipped";
      Entries.push_back(static_cast<int>(at - files.begin()));
    }
  }

  // The connections close before the scratch database is dropped.
  void TearDown() override {
    Connection.Close();
    Scratch.reset();
  }

  std::unique_ptr<TScratchDatabase> Scratch;
  TADOConnection Connection;
  std::vector<int> Entries;  // list position of each of kSqlFormats
};

TEST_P(AwkwardNames, QuotesNamesTheWayTheEngineNeeds) {
  const TNameRules rules = NameRulesOf(Connection);
  const TFormatRec& insert = FormatTable[Entries.at(0)];
  ASSERT_EQ(insert.NameQuote, TNameQuote::On);
  for (const TQuotedForm& form : GetParam().QuotedForms) {
    EXPECT_EQ(WrittenName(insert, rules, form.Name), form.Written) << form.Name;
  }
}

TEST_P(AwkwardNames, EngineAcceptsEveryGeneratedStatement) {
  const TEngineCase& engine = GetParam();
  const TNameRules rules = NameRulesOf(Connection);
  TRawConnection raw(Scratch->RawString);
  raw.SetAutoCommit(false);

  struct TTable {
    const char* Name;
    const std::vector<std::string>& Fields;
    const std::vector<std::string>& Keys;
  };
  const TTable tables[] = {{"user", engine.UserFields, kUserKeys},
                           {"order", engine.OrderFields, kOrderKeys}};
  int prepared = 0;
  int run = 0;
  for (const TTable& table : tables) {
    SCOPED_TRACE(std::string("table ") + table.Name);
    TADOTable fields(Connection);
    fields.SetTableName(table.Name);
    fields.Open();
    std::vector<std::string> names;
    for (const TField& field : fields.FieldList()) names.push_back(field.FieldName);
    ASSERT_EQ(names, table.Fields);
    std::vector<std::string> keys;
    LookUpDriverPrimaryKeys(Connection, table.Name, keys);
    ASSERT_EQ(keys, table.Keys);

    // The entries and the facts of the fields, as the window keeps them.
    std::vector<std::string> output;
    std::vector<std::string> where;
    std::vector<TFieldFacts> outputFacts;
    std::vector<TFieldFacts> whereFacts;
    const std::vector<TFieldRow> rows = MakeFieldRows(fields.FieldList(), keys);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TFieldFacts facts = FactsOf(fields.FieldList()[i], keys, Connection.DbmsName());
      output.push_back(FieldEntry(rows[i]));
      outputFacts.push_back(facts);
      if (rows[i].Caption.compare(0, 2, "* ") == 0) {
        where.push_back(FieldEntry(rows[i]));
        whereFacts.push_back(facts);
      }
    }
    ASSERT_EQ(where.size(), keys.size());
    fields.Close();

    TRunInputs inputs;
    inputs.OutputFields = output;
    inputs.WhereFields = where;
    inputs.OutputFacts = outputFacts;
    inputs.WhereFacts = whereFacts;
    inputs.DatabaseName = Scratch->Name;
    inputs.TableName = table.Name;
    inputs.Names = rules;
    const std::string text = MakeRunText(inputs, FormatCount, [&](int Entry) {
      return std::find(Entries.begin(), Entries.end(), Entry) != Entries.end();
    });
    // The ticked formats come out in list order, which is the order of kSqlFormats.
    const std::vector<std::string> statements = StatementsOf(text);
    ASSERT_EQ(statements.size(), std::size(kSqlFormats)) << text;

    for (std::size_t i = 0; i < std::size(kSqlFormats); ++i) {
      const TSqlFormat& format = kSqlFormats[i];
      SCOPED_TRACE(format.File);
      std::string sql = statements[i];
      ASSERT_FALSE(sql.empty());
      TOutcome outcome;
      switch (format.Shape) {
        case TShape::Statement:
        case TShape::Samples:
          outcome = raw.Run(sql);
          break;
        // The list and the clause are parts of a statement: run in one.
        case TShape::FieldList:
          sql = "SELECT " + sql + " FROM " + rules.Quoted(table.Name);
          outcome = raw.Run(sql);
          break;
        case TShape::WhereClause:
          sql = "SELECT * FROM " + rules.Quoted(table.Name) + " " + sql;
          outcome = raw.Run(sql);
          break;
        case TShape::Parameters: {
          const auto rule = std::find_if(
              engine.Parameters.begin(), engine.Parameters.end(),
              [&](const TParameterRule& r) { return std::string(r.File) == format.File; });
          ASSERT_NE(rule, engine.Parameters.end()) << "no parameter rule";
          // One parameter per field: two fields with one parameter name
          // would be one parameter. Told from the text for named marks.
          const std::size_t expected = format.OnOutputFields ? output.size() : where.size();
          if (format.Mark != '?') {
            EXPECT_EQ(ParameterNamesIn(sql, format.Mark, rules.Quote()).size(), expected) << sql;
          }
          switch (rule->Way) {
            case TParameterWay::NotApplicable:
              EXPECT_STRNE(rule->Why, "") << "say why the engine cannot run it";
              continue;
            case TParameterWay::AsUserVariable:
              outcome = raw.Run(sql);
              break;
            case TParameterWay::SqliteProgram:
              outcome = RunInSqliteProgram(Scratch->Name, sql);
              break;
            case TParameterWay::OdbcPrepare: {
              SQLSMALLINT found = -1;
              outcome = raw.RunWithNullParameters(sql, found);
              if (found >= 0) {
                EXPECT_EQ(static_cast<std::size_t>(found), expected) << sql;
              }
              break;
            }
            case TParameterWay::PgPrepare: {
              const std::string name = "awkward_" + std::to_string(++prepared);
              sql = "PREPARE " + name + " AS " + WithoutFinalSemicolon(sql);
              outcome = raw.Run(sql);
              if (outcome.Ok) {
                EXPECT_EQ(raw.FirstValue("SELECT cardinality(parameter_types) FROM "
                                         "pg_prepared_statements WHERE name = '" +
                                         name + "'"),
                          std::to_string(expected))
                    << sql;
                EXPECT_TRUE(raw.Run("DEALLOCATE " + name).Ok);
              }
              break;
            }
          }
          break;
        }
      }
      ++run;
      // A sample value of the field's type must be taken; a constraint may
      // still refuse the row.
      const bool refusedByConstraint =
          outcome.State.compare(0, 2, "23") == 0 ||
          (engine.Engine == TEngine::Sqlite && outcome.State == "HY000" &&
           outcome.Message.find("constraint failed") != std::string::npos);
      if (format.Shape == TShape::Samples && !outcome.Ok && !refusedByConstraint) {
        ADD_FAILURE() << engine.Label << " refused the sample values of " << format.File << ":\n"
                      << sql << "\n"
                      << outcome.State << " " << outcome.Message;
      } else if (!outcome.Ok && !RefusesOnlyTheValue(engine.Engine, outcome)) {
        ADD_FAILURE() << engine.Label << " refused the statement of " << format.File << ":\n"
                      << sql << "\n"
                      << outcome.State << " " << outcome.Message;
      }
      const TOutcome rolledBack = raw.Rollback();
      ASSERT_TRUE(rolledBack.Ok) << rolledBack.Message;
    }
  }
  // Every format ran on both tables but the ones the engine cannot take.
  std::size_t notApplicable = 0;
  for (const TParameterRule& rule : engine.Parameters) {
    if (rule.Way == TParameterWay::NotApplicable) ++notApplicable;
  }
  EXPECT_EQ(run, static_cast<int>(2 * (std::size(kSqlFormats) - notApplicable)));
}

// gtest names an engine case by its label.
void PrintTo(const TEngineCase& Engine, std::ostream* Out) {
  *Out << Engine.Label;
}

INSTANTIATE_TEST_SUITE_P(Engines, AwkwardNames, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<TEngineCase>& Info) {
                           return std::string(Info.param.Label);
                         });

}  // namespace
