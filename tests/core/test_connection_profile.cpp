// SPDX-License-Identifier: Apache-2.0
// Connection strings of the six database kinds, the names shown for the open
// connection, and the attribute text of a file DSN.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AdoConnectionString.h"
#include "ConnectionProfile.h"
#include "DbTestSupport.h"
#include "TemplateReader.h"

namespace {

using db_test::TempFolder;
using db_test::WriteBytes;

// Each row fills boxes that its kind does not use, so the expected strings also show which inputs
// are left out. Kind 0 takes server and database, 1 and 2 only the file, 3 and 5 only the server,
// and 4 the DSN file, though its typed server name is still reported.
TEST(ConnectionProfile, BuildsTheStringOfEachKind) {
  TempFolder folder;
  const std::string dsn = folder / "a.dsn";
  // The kind 4 rows expect this content as a=1;b=2;c=3: the bracketed line is dropped and the rest
  // are joined with semicolons.
  WriteBytes(dsn, "[ODBC]\r\na=1\r\nb=2\r\nc=3\r\n");
  struct Case {
    int Kind;
    std::string Server, Database, File;
    // The inner braces of a row fill this in the order connection string, server name, database
    // name.
    TConnectionProfile Expected;
  };
  // An empty server or database still writes its key, as in "Data Source=;", and outer spaces
  // alone bring no quotes. Braces do: {x} goes in as "{x}". Kinds just outside the range, -1 and
  // 6, give three empty texts instead of an error.
  const Case cases[] = {
      {0,
       "DBSRV",
       "sales",
       "",
       {"Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=DBSRV;"
        "Initial Catalog=sales;",
        "DBSRV", "sales"}},
      {0,
       "",
       "sales",
       "",
       {"Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=;"
        "Initial Catalog=sales;",
        "", "sales"}},
      {0,
       " a b ",
       "",
       "",
       {"Provider=SQLOLEDB.1;Persist Security Info=False;Data Source= a b ;"
        "Initial Catalog=;",
        " a b ", ""}},
      {1,
       "srv",
       "db",
       "C:\\data\\sales.mdb",
       {"Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;"
        "Data Source=C:\\data\\sales.mdb;",
        "", "sales.mdb"}},
      {2,
       "srv",
       "db",
       "/home/u/data/shop.mdb",
       {"Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;"
        "Data Source=/home/u/data/shop.mdb;",
        "", "shop.mdb"}},
      {3,
       "ORCL",
       "db",
       "x",
       {"Provider=MSDAORA.1;Persist Security Info=False;Data Source=ORCL;", "ORCL", ""}},
      {4,
       "left over",
       "db",
       "x",
       {"Provider=MSDASQL.1;Persist Security Info=False;"
        "Extended Properties=\"a=1;b=2;c=3\"",
        "left over", ""}},
      {4,
       "",
       "",
       "",
       {"Provider=MSDASQL.1;Persist Security Info=False;"
        "Extended Properties=\"a=1;b=2;c=3\"",
        "", ""}},
      {5,
       "ORCL",
       "db",
       "x",
       {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=ORCL;", "ORCL", ""}},
      // Texts that need quotes: double ones, single ones around a double
      // quote, doubled double quotes when both kinds are in it.
      {0,
       "a;UID=sa",
       "{x}",
       "",
       {"Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=\"a;UID=sa\";"
        "Initial Catalog=\"{x}\";",
        "a;UID=sa", "{x}"}},
      {1,
       "",
       "",
       "C:\\data\\Bob's.mdb",
       {"Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;"
        "Data Source=\"C:\\data\\Bob's.mdb\";",
        "", "Bob's.mdb"}},
      {3,
       "say \"hi\"",
       "",
       "",
       {"Provider=MSDAORA.1;Persist Security Info=False;Data Source='say \"hi\"';", "say \"hi\"",
        ""}},
      {5,
       "both ' and \"",
       "",
       "",
       {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=\"both ' and \"\"\";",
        "both ' and \"", ""}},
      {-1, "s", "d", "f", {"", "", ""}},
      {6, "s", "d", "f", {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.Kind) + " server " + c.Server);
    // The DSN path goes in for every kind, so a kind other than 4 that read the file would show it
    // in its string.
    TConnectionProfile got = MakeConnectionProfile(c.Kind, c.Server, c.Database, c.File, dsn);
    EXPECT_EQ(got.ConnectionString, c.Expected.ConnectionString);
    EXPECT_EQ(got.ServerName, c.Expected.ServerName);
    EXPECT_EQ(got.DatabaseName, c.Expected.DatabaseName);
  }
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keeps the parsed pairs in their order, repeats included, as plain std::pair values that the
// tests compare as a whole list. A key that was added, lost or moved therefore fails the
// comparison.
Pairs PairsOf(const std::string& ConnectionString) {
  Pairs pairs;
  for (const auto& pair : db::ParseConnectionString(ConnectionString)) {
    pairs.emplace_back(pair.Key, pair.Value);
  }
  return pairs;
}

// A round trip: each text goes into the server, database and file boxes at once, the built string
// is parsed again, and the full list of pairs must match. Written bare, a;UID=sa would read back
// as a Data Source of a plus a pair UID=sa; in quotes it stays one value.
TEST(ConnectionProfile, EveryBoxTextReadsBackAsItsOneValue) {
  // Texts that would end the value, open a quoted or braced value, or add and
  // change pairs if they went in as typed.
  const std::string texts[] = {
      "a;UID=sa",
      ";",
      "x;Provider=MSDAORA.1",
      "\"",
      "'",
      "\"quoted\"",
      "'single'",
      "it's",
      "say \"hi\"",
      "both ' and \"",
      "X\";Provider=SQLOLEDB.1;Data Source=evil;Initial Catalog=x;Z=\"",
      "'x';Data Source='evil'",
      "a\"\";b''c",
      "{a};UID=x;{b}",
      "{a}",
      "{open",
      " {a}b",
      " ;x ",
      "C:\\data\\Bob's \"best\".mdb",
  };
  TempFolder folder;
  const std::string dsn = folder / "a.dsn";
  // The file stays the same for every text, so the file DSN kind must give DSN=x whatever is typed
  // in the boxes.
  WriteBytes(dsn, "[ODBC]\r\nDSN=x\r\n");
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Built anew for each text because the expected values contain it.
    const std::pair<int, Pairs> kinds[] = {
        {dkSqlServer,
         {{"Provider", "SQLOLEDB.1"},
          {"Persist Security Info", "False"},
          {"Data Source", text},
          {"Initial Catalog", text}}},
        {dkAccess97,
         {{"Provider", "Microsoft.Jet.OLEDB.3.51"},
          {"Persist Security Info", "False"},
          {"Data Source", text}}},
        {dkAccess2000,
         {{"Provider", "Microsoft.Jet.OLEDB.4.0"},
          {"Persist Security Info", "False"},
          {"Data Source", text}}},
        {dkOracle,
         {{"Provider", "MSDAORA.1"}, {"Persist Security Info", "False"}, {"Data Source", text}}},
        {dkFileDsn,
         {{"Provider", "MSDASQL.1"},
          {"Persist Security Info", "False"},
          {"Extended Properties", "DSN=x"}}},
        {dkSystemDsn,
         {{"Provider", "MSDASQL.1"}, {"Persist Security Info", "False"}, {"Data Source", text}}},
    };
    for (const auto& [kind, pairs] : kinds) {
      SCOPED_TRACE(kind);
      const TConnectionProfile profile = MakeConnectionProfile(kind, text, text, text, dsn);
      EXPECT_EQ(PairsOf(profile.ConnectionString), pairs) << profile.ConnectionString;
      // The names shown in the status bar are the texts as typed.
      const bool file = kind == dkAccess97 || kind == dkAccess2000;
      // The two file kinds report no server, although one was passed in.
      EXPECT_EQ(profile.ServerName, file ? "" : text);
      // SQL Server reports the whole database text, the file kinds only what follows the last
      // separator, and the other kinds nothing. For the last text, the file kinds expect Bob's
      // "best".mdb.
      EXPECT_EQ(profile.DatabaseName, kind == dkSqlServer ? text : file ? FileNamePart(text) : "");
    }
  }
}

// Checks each DSN content three ways: the exact quoted string, the pairs parsed from it, and the
// ODBC string mapped back from it, which must equal the attributes without the added quotes.
TEST(ConnectionProfile, AFileDsnTextStaysTheOneExtendedPropertiesValue) {
  struct Case {
    std::string Content;
    std::string Attributes;
    std::string Quoted;
  };
  // The quoting depends on the content: single quotes around a text with only double ones, double
  // quotes around a text with only single ones, and doubled double quotes when both occur. Outer
  // spaces are kept inside quotes, and a file with only a section line gives an empty quoted
  // value.
  const Case cases[] = {
      {"[ODBC]\r\nDRIVER=SQLite3\r\nDESCRIPTION=the \"main\" db\r\n",
       "DRIVER=SQLite3;DESCRIPTION=the \"main\" db",
       "'DRIVER=SQLite3;DESCRIPTION=the \"main\" db'"},
      {"X\";Provider=SQLOLEDB.1;Data Source=evil;Initial Catalog=x;Z=\"\r\n",
       "X\";Provider=SQLOLEDB.1;Data Source=evil;Initial Catalog=x;Z=\"",
       "'X\";Provider=SQLOLEDB.1;Data Source=evil;Initial Catalog=x;Z=\"'"},
      {"X';Provider=SQLOLEDB.1;Z='\r\n", "X';Provider=SQLOLEDB.1;Z='",
       "\"X';Provider=SQLOLEDB.1;Z='\""},
      {"A='x'\r\nB=\"y\"\r\nC=\"';Provider=SQLOLEDB.1\r\n",
       "A='x';B=\"y\";C=\"';Provider=SQLOLEDB.1",
       "\"A='x';B=\"\"y\"\";C=\"\"';Provider=SQLOLEDB.1\""},
      {"  a = 1  \r\n", "  a = 1  ", "\"  a = 1  \""},
      {"[ODBC]\r\n", "", "\"\""},
  };
  TempFolder folder;
  const std::string path = folder / "x.dsn";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Content);
    // The same path is rewritten for each case, so the profile has to read the file on every call.
    WriteBytes(path, c.Content);
    const std::string text = MakeConnectionProfile(dkFileDsn, "", "", "", path).ConnectionString;
    EXPECT_EQ(text,
              "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=" + c.Quoted);
    // The parentheses around the list are needed: the preprocessor does not group by braces and
    // would split the macro arguments at the commas.
    EXPECT_EQ(PairsOf(text), (Pairs{{"Provider", "MSDASQL.1"},
                                    {"Persist Security Info", "False"},
                                    {"Extended Properties", c.Attributes}}));
    // The attribute text is the ODBC string, as the file has it.
    EXPECT_EQ(db::MapToOdbc(text, [] { return std::vector<std::string>(); }), c.Attributes);
  }
}

TEST(ConnectionProfile, FileNamePartFollowsTheLastSeparator) {
  // Backslash, slash and colon all separate, and the last one wins whichever it is: a/b\c:d.mdb
  // gives d.mdb. A path that ends in a separator gives an empty name. Bytes of non-ASCII UTF-8
  // characters are 0x80 or above, so none can match a separator.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\data\\sales.mdb", "sales.mdb"},
      {"C:sales.mdb", "sales.mdb"},
      {"/srv/db/shop.mdb", "shop.mdb"},
      {"sales.mdb", "sales.mdb"},
      {"dir\\", ""},
      {"", ""},
      {"a/b\\c:d.mdb", "d.mdb"},
      {"/\xE9\xA1\xA7\xE5\xAE\xA2.mdb", "\xE9\xA1\xA7\xE5\xAE\xA2.mdb"},
  };
  for (const auto& [path, part] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FileNamePart(path), part);
  }
}

TEST(ConnectionProfile, ReadsTheAttributeTextOfAFileDsn) {
  // A line is dropped only if its first character is a bracket, so " [x]=1" stays. Empty lines
  // count: two of them give one semicolon, while a final line end adds nothing. Reading stops at
  // the byte 0x1A; its literal is split there because the hex escape would otherwise take in the
  // following b. A byte order mark has to go first, or the section line after it would not start
  // with a bracket.
  const std::pair<std::string, std::string> cases[] = {
      {"[ODBC]\r\na=1\r\nb=2\r\nc=3\r\n", "a=1;b=2;c=3"},
      {"[ODBC]\r\na=1\r\nb=2\r\nc=3", "a=1;b=2;c=3"},
      {"[ODBC]\na=1\nb=2\n", "a=1;b=2"},
      {"[ODBC]\ra=1\rb=2\r", "a=1;b=2"},
      {"a=1\r\n\r\nb=2\r\n", "a=1;;b=2"},
      {"[ODBC]\r\n[more]\r\n", ""},
      {"", ""},
      {"\r\n", ""},
      {"\r\n\r\n", ";"},
      {" [x]=1\r\n[y]\r\n", " [x]=1"},
      {"  a = 1  \r\n", "  a = 1  "},
      {"a=1\r\n\x1A"
       "b=2\r\n",
       "a=1"},
      {"DRIVER=SQLite3\r\nDatabase=/tmp/\xE9\xA1\xA7.db\r\n",
       "DRIVER=SQLite3;Database=/tmp/\xE9\xA1\xA7.db"},
      {"\xEF\xBB\xBF[ODBC]\r\nDRIVER=SQLite3\r\n", "DRIVER=SQLite3"},  // a byte order mark
      {"n=\x83\x65\x83\x58\x83\x67\r\n",
       "n=\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},  // code page 932
  };
  TempFolder folder;
  const std::string path = folder / "x.dsn";
  for (const auto& [content, text] : cases) {
    SCOPED_TRACE(content);
    WriteBytes(path, content);
    EXPECT_EQ(ReadDsnFile(path), text);
  }
}

TEST(ConnectionProfile, AFileDsnThatCannotBeReadIsAnErrorNamingIt) {
  TempFolder folder;
  const std::string missing = folder / "missing.dsn";
  // A file that does not exist, an empty path and a folder. All three items must be std::string
  // for the braced list to have one element type.
  for (const std::string& path : {missing, std::string(), folder / ""}) {
    SCOPED_TRACE(path);
    try {
      ReadDsnFile(path);
      // Reached only when nothing was thrown. The try block is used instead of EXPECT_THROW
      // because the message and path of the error are checked too.
      ADD_FAILURE() << "no error";
    } catch (const platform::FileReadError& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
      // This decides the empty path case, since an empty text is found in any message.
      EXPECT_EQ(error.Path(), path);
    }
  }
  // The read error must pass through the profile builder unchanged, not turn into a profile with
  // empty attributes.
  EXPECT_THROW(MakeConnectionProfile(4, "", "", "", missing), platform::FileReadError);
  EXPECT_THROW(MakeConnectionProfile(4, "", "", "", ""), platform::FileReadError);
}

TEST(ConnectionProfile, StatusTexts) {
  // With a server the text is server@database, and the at sign stays when the database is empty.
  // Without a server only the database name follows the two spaces, with no at sign.
  EXPECT_EQ(ConnectedStatusText("DBSRV", "sales"), "接続完了  DBSRV@sales");
  EXPECT_EQ(ConnectedStatusText("", "sales.mdb"), "接続完了  sales.mdb");
  EXPECT_EQ(ConnectedStatusText("ORCL", ""), "接続完了  ORCL@");
  EXPECT_EQ(ConnectedStatusText("", ""), "接続完了  ");
  EXPECT_EQ(TableCountText(0), "0テーブル");
  EXPECT_EQ(TableCountText(12), "12テーブル");
  // Large counts are written without a thousands separator.
  EXPECT_EQ(TableCountText(10000), "10000テーブル");
}

}  // namespace
