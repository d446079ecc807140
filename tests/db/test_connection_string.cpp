// SPDX-License-Identifier: Apache-2.0
// Connection strings of ADO syntax: parsing, and the ODBC connection that each
// provider becomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "AdoConnectionString.h"
#include "DatabaseError.h"
#include "OdbcAttributes.h"

namespace {

using db::MapToOdbc;

// Checks how an ADO connection string is parsed and rewritten as an ODBC one. MapToOdbc takes the
// string and a lister of registered drivers; the lister made here returns a fixed list, so the
// expected results do not depend on the machine. The tests go from parsing to mapping by provider,
// then to the bracing of values, the errors and the credentials. Bracing is checked twice, once on
// the exact text and once on what a reader of the ODBC string gets back.
db::TDriverLister Drivers(std::vector<std::string> Names) {
  // The lambda holds its own copy of the names, so the lister stays valid after the parameter is
  // gone.
  return [Names] { return Names; };
}

// What Debian registers when every driver of the tests is installed.
const std::vector<std::string> kDebianDrivers = {
    "FreeTDS", "PostgreSQL ANSI", "PostgreSQL Unicode", "MariaDB Unicode", "SQLite",
    "SQLite3", "MDBTools"};

TEST(ConnectionString, ParsesPairs) {
  struct Case {
    const char* Text;
    std::vector<std::pair<std::string, std::string>> Pairs;
  };
  // Blanks around keys and values are trimmed and empty segments such as ;; are skipped. Quotes
  // that open a value are removed and doubled ones inside become single, while a quote in
  // mid-value is plain text. Braced values keep their braces and their doubled }, because they are
  // ODBC syntax that the mapping step judges later.
  const Case cases[] = {
      {"", {}},
      {"Provider=SQLOLEDB.1;", {{"Provider", "SQLOLEDB.1"}}},
      {"a=1;b=2", {{"a", "1"}, {"b", "2"}}},
      {" a = x y ;; b=  ", {{"a", "x y"}, {"b", ""}}},
      {"Extended Properties=\"DSN=x;UID=u\"", {{"Extended Properties", "DSN=x;UID=u"}}},
      {"a='it''s';b=\"say \"\"hi\"\"\"", {{"a", "it's"}, {"b", "say \"hi\""}}},
      {"a=\"x\" ;b=1", {{"a", "x"}, {"b", "1"}}},
      {"Driver={SQLite3};Database={a;b}}c}", {{"Driver", "{SQLite3}"}, {"Database", "{a;b}}c}"}}},
      {"a=x\"y", {{"a", "x\"y"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& pair : db::ParseConnectionString(c.Text)) {
      // Pairs are collected in the order parsed, so the comparison also fails if the order
      // changes.
      got.emplace_back(pair.Key, pair.Value);
    }
    EXPECT_EQ(got, c.Pairs);
  }
}

TEST(ConnectionString, RejectsMalformedText) {
  // After a closing quote only blanks may come before the next semicolon: a='x' y throws, while
  // a="x" ;b=1 in the test above parses.
  for (const char* text : {"Provider", "a=1;b", "=1", "a=\"open", "a='x' y", "a={open"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(db::ParseConnectionString(text), EDatabaseError);
  }
}

TEST(ConnectionString, MapsEachProviderToOdbc) {
  struct Case {
    const char* Name;
    std::vector<std::string> Registered;
    std::string Ado;
    std::string Odbc;
  };
  // The driver is chosen by preference, not by its place in the list: 18 wins over 17, and FreeTDS
  // serves only when neither is there, even if listed first. Persist Security Info, User ID and
  // Password never reach the output. A missing Initial Catalog still writes an empty DATABASE=.
  const Case cases[] = {
      {"SQL Server, newest driver first",
       {"FreeTDS", "ODBC Driver 17 for SQL Server", "ODBC Driver 18 for SQL Server"},
       "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=DBSRV;Initial Catalog=sales;",
       "DRIVER={ODBC Driver 18 for SQL Server};SERVER=DBSRV;DATABASE=sales"},
      {"SQL Server, driver 17",
       {"FreeTDS", "ODBC Driver 17 for SQL Server"},
       "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=DBSRV;Initial Catalog=sales;",
       "DRIVER={ODBC Driver 17 for SQL Server};SERVER=DBSRV;DATABASE=sales"},
      {"SQL Server through FreeTDS, empty server", kDebianDrivers,
       "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=;Initial Catalog=sales;",
       "DRIVER={FreeTDS};SERVER=;DATABASE=sales"},
      {"SQL Server, values that would add attributes",
       {"FreeTDS"},
       "Provider=SQLOLEDB.1;Data Source=\"a;UID=sa\";Initial Catalog={x}",
       "DRIVER={FreeTDS};SERVER={a;UID=sa};DATABASE={x}"},
      {"SQL Server, a value that only begins and ends with braces",
       {"FreeTDS"},
       "Provider=SQLOLEDB.1;Data Source=\"{a};UID=x;{b}\";Initial Catalog=db",
       "DRIVER={FreeTDS};SERVER={{a}};UID=x;{b}}};DATABASE=db"},
      {"Access 97", kDebianDrivers,
       "Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=/d/sales.mdb;",
       "DRIVER={MDBTools};DBQ=/d/sales.mdb"},
      {"Access 2000", kDebianDrivers,
       "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/d/a b.mdb;",
       "DRIVER={MDBTools};DBQ=/d/a b.mdb"},
      {"Oracle, first Oracle driver",
       {"FreeTDS", "Oracle 21 ODBC driver", "Oracle in OraClient19"},
       "Provider=MSDAORA.1;Persist Security Info=False;Data Source=ORCL;",
       "DRIVER={Oracle 21 ODBC driver};DBQ=ORCL"},
      {"file DSN",
       {},
       "Provider=MSDASQL.1;Persist Security Info=False;Extended "
       "Properties=\"DRIVER=SQLite3;Database=/tmp/s.db\"",
       "DRIVER=SQLite3;Database=/tmp/s.db"},
      {"empty file DSN",
       {},
       "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"\"",
       ""},
      {"system DSN",
       {},
       "Provider=MSDASQL.1;Persist Security Info=False;Data Source=ORCL;",
       "DSN=ORCL"},
      {"no provider: attributes pass on",
       {},
       "Driver={PostgreSQL Unicode};Servername=db;Port=5432;User ID=u;Password=p",
       "Driver={PostgreSQL Unicode};Servername=db;Port=5432"},
      {"extended properties first, then the rest",
       {},
       "Extended Properties='DRIVER=SQLite3;Database=/x.db;';Data Source=ds;Timeout=5",
       "DRIVER=SQLite3;Database=/x.db;DSN=ds;Timeout=5"},
      {"provider name in any letter case",
       {"FreeTDS"},
       "provider=sqloledb.1;data source=S",
       "DRIVER={FreeTDS};SERVER=S;DATABASE="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MapToOdbc(c.Ado, Drivers(c.Registered)), c.Odbc);
  }
}

using test_support::Pairs;
using test_support::ReadOdbc;

TEST(ConnectionString, KeepsOnlyOneWellFormedBracedValueAsTyped) {
  struct Case {
    std::string Value;  // the value of the ADO string
    std::string Odbc;   // what it becomes in the ODBC string
    std::string Read;   // what a driver reads from that
  };
  // A value stays as typed if it is plain or is exactly one braced value, where } inside is
  // doubled. Otherwise it is wrapped and each } doubled: {a}b closes its brace too early, so it
  // becomes {{a}}b}, which reads back as {a}b. Without this, {a};UID=x;{b} would end after {a} and
  // add a UID attribute.
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"{a}", "{a}", "a"},
      {"{a;b}}c}", "{a;b}}c}", "a;b}c"},
      {"{}", "{}", ""},
      {"{a}}{b}", "{a}}{b}", "a}{b"},
      {"{a};UID=x;{b}", "{{a}};UID=x;{b}}}", "{a};UID=x;{b}"},
      {"{a}b", "{{a}}b}", "{a}b"},
      {"{a}}", "{{a}}}}}", "{a}}"},
      {"{a}{b}", "{{a}}{b}}}", "{a}{b}"},
      {"{open", "{{open}", "{open"},
      {"a}", "{a}}}", "a}"},
      {"x=y", "{x=y}", "x=y"},
      {" {a}", "{ {a}}}", " {a}"},
      {"{a} ", "{{a}} }", "{a} "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    // The double quotes let blanks and semicolons through the ADO parser as part of the value. No
    // value in the table holds a double quote, so none needs doubling.
    const std::string quoted = "\"" + c.Value + "\"";
    const std::string server =
        MapToOdbc("Provider=SQLOLEDB.1;Data Source=" + quoted + ";Initial Catalog=" + quoted,
                  Drivers({"FreeTDS"}));
    EXPECT_EQ(server, "DRIVER={FreeTDS};SERVER=" + c.Odbc + ";DATABASE=" + c.Odbc);
    // Reading the result back proves that the value added no attribute: there must be exactly
    // these three pairs.
    EXPECT_EQ(ReadOdbc(server),
              (Pairs{{"DRIVER", "FreeTDS"}, {"SERVER", c.Read}, {"DATABASE", c.Read}}));

    const std::string file =
        MapToOdbc("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + quoted, Drivers({"MDBTools"}));
    EXPECT_EQ(ReadOdbc(file), (Pairs{{"DRIVER", "MDBTools"}, {"DBQ", c.Read}}));

    const std::string oracle =
        MapToOdbc("Provider=MSDAORA.1;Data Source=" + quoted, Drivers({"Oracle 21 ODBC driver"}));
    EXPECT_EQ(ReadOdbc(oracle), (Pairs{{"DRIVER", "Oracle 21 ODBC driver"}, {"DBQ", c.Read}}));

    // Timeout has no ODBC name of its own to map to and is passed on under its key, yet its value
    // follows the same bracing rule as the DSN.
    const std::string dsn =
        MapToOdbc("Provider=MSDASQL.1;Data Source=" + quoted + ";Timeout=" + quoted, Drivers({}));
    EXPECT_EQ(dsn, "DSN=" + c.Odbc + ";Timeout=" + c.Odbc);
    EXPECT_EQ(ReadOdbc(dsn), (Pairs{{"DSN", c.Read}, {"Timeout", c.Read}}));
  }
}

TEST(ConnectionString, NamesTheMissingDriverOrTheUnknownProvider) {
  struct Case {
    std::string Ado;
    std::vector<std::string> Registered;
    std::vector<std::string> Named;
  };
  // Named lists what the message must contain: the provider as written and, where the provider is
  // known, the drivers that would serve it. The ACE provider fails although MDBTools is
  // registered, since the provider itself is not known.
  const Case cases[] = {
      {"Provider=SQLOLEDB.1;Data Source=DBSRV;Initial Catalog=sales;",
       {"PostgreSQL Unicode", "SQLite3"},
       {"SQLOLEDB.1", "ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server", "FreeTDS"}},
      {"Provider=MSDAORA.1;Data Source=ORCL;", kDebianDrivers, {"MSDAORA.1", "Oracle"}},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x.mdb;",
       {"SQLite3"},
       {"Microsoft.Jet.OLEDB.4.0", "MDBTools"}},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/x.accdb;",
       kDebianDrivers,
       {"Microsoft.ACE.OLEDB.12.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ado);
    try {
      MapToOdbc(c.Ado, Drivers(c.Registered));
      // Reached only if nothing was thrown; without it a mapping that wrongly succeeds would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& error) {
      for (const std::string& name : c.Named) {
        EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
      }
    }
  }
}

TEST(ConnectionString, BracesCredentialsThatCouldAddAttributes) {
  struct Case {
    std::string User;
    std::string Password;
    std::string Odbc;
  };
  // An empty user or password leaves out its attribute. Unlike a data source, a credential is
  // always literal, so one that looks braced is wrapped again: {looks braced} becomes {{looks
  // braced}}}. Blanks at either end also call for braces, while bytes outside ASCII do not.
  const Case cases[] = {
      {"", "", "DSN=x"},
      {"sa", "", "DSN=x;UID=sa"},
      {"", "secret", "DSN=x;PWD=secret"},
      {"sa", "pw", "DSN=x;UID=sa;PWD=pw"},
      {"a;DATABASE=b", "p;w", "DSN=x;UID={a;DATABASE=b};PWD={p;w}"},
      {"u", "x}y", "DSN=x;UID=u;PWD={x}}y}"},
      {"u", "{looks braced}", "DSN=x;UID=u;PWD={{looks braced}}}"},
      {" u", "p ", "DSN=x;UID={ u};PWD={p }"},
      {"\xE5\x90\x8D", "\xE9\x8D\xB5", "DSN=x;UID=\xE5\x90\x8D;PWD=\xE9\x8D\xB5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.User + " / " + c.Password);
    EXPECT_EQ(db::WithCredentials("DSN=x", c.User, c.Password), c.Odbc);
  }
  // A semicolon that already ends the string is not doubled, and an empty string gets none in
  // front.
  EXPECT_EQ(db::WithCredentials("DSN=x;", "u", ""), "DSN=x;UID=u");
  EXPECT_EQ(db::WithCredentials("", "u", "p"), "UID=u;PWD=p");
}

TEST(ConnectionString, ReadsCredentialsAndDatabaseFile) {
  EXPECT_EQ(db::CredentialsOf("Provider=SQLOLEDB.1;User ID=sa;Password=\"a;b\""),
            std::make_pair(std::string("sa"), std::string("a;b")));
  // Absent credentials come back as empty strings, not as an error.
  EXPECT_EQ(db::CredentialsOf("DSN=x"), std::make_pair(std::string(), std::string()));
  EXPECT_EQ(db::DatabaseFileOf("Provider=Microsoft.Jet.OLEDB.3.51;Data Source=/d/a.mdb;"),
            "/d/a.mdb");
  // Data Source counts as a file only for a provider that opens files; under MSDASQL it names a
  // DSN, even if it looks like a path.
  EXPECT_EQ(db::DatabaseFileOf("Provider=MSDASQL.1;Data Source=/d/a.mdb;"), "");
}

}  // namespace
