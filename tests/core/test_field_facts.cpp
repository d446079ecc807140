// SPDX-License-Identifier: Apache-2.0
// What a template knows of a field beside its name: its class, size text,
// nullability and key, and its name in the cases of code.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FieldFacts.h"
#include "TemplateTestSupport.h"
#include "UnitMkSql.h"

namespace {

using template_test::CrLf;

// The inputs of a run over the fields of table "t" of "db", with their facts.
TRunInputs WithFacts(std::vector<std::string> Output, std::vector<std::string> Where,
                     std::vector<TFieldFacts> OutputFacts, std::vector<TFieldFacts> WhereFacts) {
  // Facts pair with names by position: the first entry of OutputFacts describes the first output
  // field. The lists are taken by value and moved, so a vector that a caller passes by name stays
  // intact.
  TRunInputs inputs;
  inputs.OutputFields = std::move(Output);
  inputs.WhereFields = std::move(Where);
  inputs.OutputFacts = std::move(OutputFacts);
  inputs.WhereFacts = std::move(WhereFacts);
  inputs.DatabaseName = "db";
  inputs.TableName = "t";
  return inputs;
}

TEST(FieldFacts, NameCasesSplitAtSeparatorsAndCaseChanges) {
  // A new word starts after a separator (here blank, hyphen, underscore or double quote), at a
  // capital after a small letter, and at the last capital of a run that a small letter follows:
  // "HTTPServer" splits into HTTP and Server. A digit starts no word, so "line2no" stays whole,
  // while a leading digit gets "_" before it. An empty name gives "_", so that the result is still
  // an identifier.
  const struct {
    std::string Name;
    TCodeLanguage Language;
    std::string Camel;
    std::string Pascal;
  } cases[] = {
      {"reply_to", TCodeLanguage::None, "replyTo", "ReplyTo"},
      {"reply-to", TCodeLanguage::None, "replyTo", "ReplyTo"},
      {"my col", TCodeLanguage::None, "myCol", "MyCol"},
      {"UpdatedInDB", TCodeLanguage::None, "updatedInDb", "UpdatedInDb"},
      {"HTTPServer", TCodeLanguage::None, "httpServer", "HttpServer"},
      {"customer_ID", TCodeLanguage::None, "customerId", "CustomerId"},
      {"CUSTOMER_NAME", TCodeLanguage::None, "customerName", "CustomerName"},
      {"line2no", TCodeLanguage::None, "line2no", "Line2no"},
      {"1st_try", TCodeLanguage::None, "_1stTry", "_1stTry"},
      {"a\"quote", TCodeLanguage::None, "aQuote", "AQuote"},
      {"顧客名", TCodeLanguage::None, "顧客名", "顧客名"},
      {"顧客_ID", TCodeLanguage::None, "顧客Id", "顧客Id"},
      {"", TCodeLanguage::None, "_", "_"},
      {"class", TCodeLanguage::Java, "class_", "Class"},
      {"Default", TCodeLanguage::CSharp, "default_", "Default"},
      {"TYPE", TCodeLanguage::Go, "type_", "Type"},
      {"Package", TCodeLanguage::TypeScript, "package_", "Package"},
      {"when", TCodeLanguage::Kotlin, "when_", "When"},
      {"self", TCodeLanguage::Rust, "self_", "Self_"},
      {"async", TCodeLanguage::Rust, "async_", "Async"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The reserved-word test looks at the finished case, not at the column's name: "TYPE" becomes
    // "type", which Go reserves, and so "type_", while "Type" is free. Rust reserves both "self"
    // and "Self", so both cases get the underscore.
    EXPECT_EQ(CamelCase(c.Name, c.Language), c.Camel);
    EXPECT_EQ(PascalCase(c.Name, c.Language), c.Pascal);
  }
}

TEST(FieldFacts, ClassSizeNullabilityAndKeyOfAColumn) {
  auto field = [](const char* Name, int Ado, const char* Type, unsigned long long Size, int Digits,
                  TNullable Nullable) {
    TField f;
    f.FieldName = Name;
    f.AdoType = Ado;
    f.TypeName = Type;
    f.ColumnSize = Size;
    f.DecimalDigits = Digits;
    f.Nullable = Nullable;
    return f;
  };
  // The type name can outweigh the ADO type: "active" comes with 200, a text type, yet "bool"
  // makes it Boolean. A size is written for text, decimals and binary data, with the digits after
  // a comma for decimals (12 and 3 give "12,3"); the 26 of the timestamp and the 10 of the integer
  // are dropped. Unknown nullability counts as nullable.
  const struct {
    TField Field;
    TFieldClass Class;
    std::string Size;
    bool Nullable;
    bool Key;
  } cases[] = {
      {field("id", 3, "int4", 10, -1, TNullable::No), TFieldClass::Integer, "", false, true},
      {field("name", 202, "varchar", 40, -1, TNullable::Yes), TFieldClass::Text, "40", true, false},
      {field("price", 131, "numeric", 12, 3, TNullable::Unknown), TFieldClass::Decimal, "12,3",
       true, false},
      {field("ratio", 5, "float8", 15, -1, TNullable::Yes), TFieldClass::Float, "", true, false},
      {field("active", 200, "bool", 5, -1, TNullable::Yes), TFieldClass::Boolean, "", true, false},
      {field("born", 133, "date", 10, -1, TNullable::Yes), TFieldClass::Date, "", true, false},
      {field("at", 134, "time", 8, 0, TNullable::Yes), TFieldClass::Time, "", true, false},
      {field("seen", 135, "timestamp", 26, 6, TNullable::Yes), TFieldClass::Timestamp, "", true,
       false},
      {field("blob", 204, "bytea", 255, -1, TNullable::Yes), TFieldClass::Binary, "255", true,
       false},
      {field("guid", 72, "uuid", 36, -1, TNullable::Yes), TFieldClass::Other, "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field.FieldName);
    // The key list spells the name "ID", so the row "id" is a key whatever the letter case, and
    // the other rows are not.
    const TFieldFacts facts = FactsOf(c.Field, {"ID"});
    EXPECT_EQ(facts.TypeName, c.Field.TypeName);
    EXPECT_EQ(facts.Class, c.Class);
    EXPECT_EQ(facts.SizeText, c.Size);
    EXPECT_EQ(facts.Nullable, c.Nullable);
    EXPECT_EQ(facts.Key, c.Key);
  }
}

TEST(FieldFacts, PlaceholdersOfAFieldLine) {
  FormatCatalogue.Clear();
  TFormatRec& f = FormatTable[0];
  f.ListIndex = 0;
  f.AutoQuo = false;
  f.FieldSep = ", ";
  f.Language = TCodeLanguage::Java;
  // "##F" repeats the rest of the line for the output fields. "###KEY####C#" is two placeholders
  // in a row, ###KEY# and ###C#; the second gives FieldSep between fields and nothing after the
  // last one, which is why the "reply_to" line below ends in the blank before its empty key.
  f.Lines[0] = "##F###FIELD# ###TYPE#(###SIZE#) ###NULL# ###KEY####C#";
  f.Lines[1] = "##Fprivate ###TYPE# ###CAMEL#; // ###PASCAL#";
  f.Lines[2] = "##W###NULL#";
  f.LineCount = 3;
  FormatCount = 1;
  TFieldFacts id;
  id.TypeName = "int4";
  id.Nullable = false;
  id.Key = true;
  TFieldFacts name;
  name.TypeName = "varchar";
  name.SizeText = "40";
  std::string source;
  MakeSource(WithFacts({" id", "*reply_to"}, {" id"}, {id, name}, {id}), 0, source);
  // A loop line is expanded for its whole field list before the next template line is taken, so
  // both column lines come before both member lines. The first character of a field, blank or "*",
  // is a mark and not part of the name. The empty SizeText of id leaves "()", since the brackets
  // are plain template text.
  EXPECT_EQ(source,
            CrLf({"id int4() NOT NULL PRIMARY KEY, ", "reply_to varchar(40) NULL ",
                  "private int4 id; // Id", "private varchar replyTo; // ReplyTo", "NOT NULL",
                  "----------------------------------------------------------"}));
  // Without facts the fact placeholders give nothing; the name cases stay.
  MakeSource({" id"}, {}, "db", "t", 0, source);
  // The third line is empty because the where list is: a loop without fields still leaves a line.
  EXPECT_EQ(source, CrLf({"id ()  ", "private  id; // Id", "",
                          "----------------------------------------------------------"}));
  FormatCatalogue.Clear();
}

// Members of generated code must differ: two fields whose names give one
// case get "_2" and so on, a field whose name is its case keeps it, and a
// field in both lists has one case.
TEST(FieldFacts, NameCasesOfOneExpansionDiffer) {
  FormatCatalogue.Clear();
  TFormatRec& f = FormatTable[0];
  f.ListIndex = 0;
  f.Lines[0] = "##F###CAMEL# ###PASCAL#";
  f.Lines[1] = "##W###CAMEL#";
  f.LineCount = 2;
  FormatCount = 1;
  std::string source;
  // In camel case "replyTo" is already its own case and keeps it, so "reply-to" gets "_2" though
  // it comes first. In Pascal case no name is spelled "ReplyTo", so the first field takes it and
  // the numbers follow the list order. The where field "reply_to" reuses the "_3" it has as an
  // output field.
  MakeSource({" reply-to", " replyTo", " reply_to", " Code", " code"}, {" reply_to"}, "db", "t", 0,
             source);
  EXPECT_EQ(source, CrLf({"replyTo_2 ReplyTo", "replyTo ReplyTo_2", "replyTo_3 ReplyTo_3",
                          "code_2 Code", "code Code_2", "replyTo_3",
                          "----------------------------------------------------------"}));
  FormatCatalogue.Clear();
}

TEST(FieldFacts, TypeMappingByTypeNameClassAndNullability) {
  FormatCatalogue.Clear();
  template_test::TempFolder folder;
  // What follows "TYPE." is a type name such as bytea or a class such as INTEGER, in any letter
  // case; "TYPENULL." holds for nullable fields, and "*" is the last resort. The repeated TEXT
  // entry must do no harm.
  template_test::WriteBytes(
      folder / "t.txt", CrLf({"#TYPE.INTEGER=int", "#TYPENULL.INTEGER=Integer", "#TYPE.TEXT=String",
                              "#TYPE.TIMESTAMP=java.sql.Timestamp", "#type.bytea=byte[]",
                              "#TYPE.*=Object", "#TYPE.TEXT=String", "##F###MAPTYPE# ###CAMEL#;"}));
  template_test::Load(folder.Slash());
  auto facts = [](const char* Type, TFieldClass Class, bool Nullable) {
    TFieldFacts f;
    f.TypeName = Type;
    f.Class = Class;
    f.Nullable = Nullable;
    return f;
  };
  std::string source;
  MakeSource(
      WithFacts(
          {" id", " qty", " name", " seen", " data", " guid"}, {},
          {facts("int4", TFieldClass::Integer, false), facts("int4", TFieldClass::Integer, true),
           facts("varchar", TFieldClass::Text, true),
           facts("timestamp", TFieldClass::Timestamp, false),
           facts("bytea", TFieldClass::Binary, true), facts("uuid", TFieldClass::Other, true)},
          {}),
      0, source);
  // "qty" is nullable and takes the TYPENULL entry of its class. "name" is nullable too, but TEXT
  // has no such entry, so it falls back to TYPE.TEXT. "uuid" matches neither by name nor by class
  // and gets "*".
  EXPECT_EQ(source, CrLf({"int id;", "Integer qty;", "String name;", "java.sql.Timestamp seen;",
                          "byte[] data;", "Object guid;",
                          "----------------------------------------------------------"}));
  // Without facts, and in a format without a mapping, it gives nothing.
  MakeSource({" id"}, {}, "db", "t", 0, source);
  EXPECT_EQ(source, CrLf({" id;", "----------------------------------------------------------"}));
  FormatCatalogue.Clear();
}

// The expansion, which looks a field's class up once for type names no key
// can be, writes for every type name, class and nullability what the mapping's
// rules give.
TEST(FieldFacts, ExpandedTypesFollowTheMappingsRules) {
  FormatCatalogue.Clear();
  template_test::TempFolder folder;
  template_test::WriteBytes(
      folder / "t.txt",
      CrLf({"#TYPE.INTEGER=long", "#TYPENULL.INTEGER=Long", "#TYPE.TEXT=String",
            "#TYPENULL.DATE=Date?", "#TYPE.BYTEA=byte[]", "#TYPENULL.INT4=Integer",
            "#TYPE.TIMESTAMP=Timestamp", "#TYPE.*=Object", "##F###MAPTYPE#"}));
  template_test::Load(folder.Slash());
  const std::string longName(70, 'T');
  // The list mixes names that are keys, in different letter cases, names that are class names as
  // well, such as "date", and names that are neither. The empty name and "*" are there because a
  // lookup could confuse them with the fallback entry.
  const std::vector<std::string> types = {"int4",  "INT4",  "integer", "Text",     "text", "date",
                                          "bytea", "Bytea", "tsquery", "x",        "",     "*",
                                          "DATE",  "t",     longName,  "timestamp"};
  std::vector<std::string> fields;
  std::vector<TFieldFacts> facts;
  std::string expected;
  for (const std::string& type : types) {
    // The classes are walked by number from 0 to Binary, so the enumeration must have no gaps
    // there, and a class added after Binary would not be tested until this bound moves.
    for (int k = 0; k <= static_cast<int>(TFieldClass::Binary); ++k) {
      for (bool nullable : {false, true}) {
        TFieldFacts f;
        f.TypeName = type;
        f.Class = static_cast<TFieldClass>(k);
        f.Nullable = nullable;
        fields.push_back(" f" + std::to_string(fields.size()));
        // The expected line must be made before f is moved into the list below; afterwards the
        // content of its type name is unspecified.
        expected += MappedType(FormatTable[0], f) + "\r\n";
        facts.push_back(std::move(f));
      }
    }
  }
  std::string source;
  MakeSource(WithFacts(fields, {}, facts, {}), 0, source);
  EXPECT_EQ(source, expected + "----------------------------------------------------------\r\n");
  // A few of them by hand: the type name first, then the class, then "*".
  auto mapped = [](const char* Type, TFieldClass Class, bool Nullable) {
    TFieldFacts f;
    f.TypeName = Type;
    f.Class = Class;
    f.Nullable = Nullable;
    return MappedType(FormatTable[0], f);
  };
  // TYPENULL.INT4 matches by type name and beats TYPENULL.INTEGER, which would give "Long".
  EXPECT_EQ(mapped("int4", TFieldClass::Integer, true), "Integer");
  // TYPENULL.INT4 does not serve a field that cannot be null, and there is no TYPE.INT4, so the
  // class decides.
  EXPECT_EQ(mapped("int4", TFieldClass::Integer, false), "long");
  EXPECT_EQ(mapped("text", TFieldClass::Other, false), "String");
  EXPECT_EQ(mapped("date", TFieldClass::Timestamp, true), "Date?");
  // The name "date" has an entry for nullable fields alone, so here the class TIMESTAMP decides.
  EXPECT_EQ(mapped("date", TFieldClass::Timestamp, false), "Timestamp");
  EXPECT_EQ(mapped("Bytea", TFieldClass::Other, false), "byte[]");
  EXPECT_EQ(mapped("uuid", TFieldClass::Other, true), "Object");
  FormatCatalogue.Clear();
}

TEST(FieldFacts, SamplesThatTheEngineTakes) {
  const struct {
    TFieldClass Class;
    const char* Type;
    const char* Dbms;
    const char* Sample;
    // Rows that leave Size out get 0. It matters for the bit strings, where 3 gives three zeros
    // and 0 still gives one.
    unsigned long long Size = 0;
  } cases[] = {
      {TFieldClass::Integer, "int4", "PostgreSQL", "0"},
      {TFieldClass::Decimal, "numeric", "MariaDB", "0"},
      {TFieldClass::Float, "float8", "SQLite", "0"},
      {TFieldClass::Boolean, "bool", "PostgreSQL", "FALSE"},
      {TFieldClass::Date, "date", "MariaDB", "'2000-01-01'"},
      {TFieldClass::Time, "time", "PostgreSQL", "'00:00:00'"},
      {TFieldClass::Timestamp, "DATETIME", "MariaDB", "'2000-01-01 00:00:00'"},
      {TFieldClass::Binary, "bytea", "PostgreSQL", "'\\x00'"},
      {TFieldClass::Binary, "BLOB", "MariaDB", "X'00'"},
      {TFieldClass::Binary, "blob", "SQLite", "X'00'"},
      {TFieldClass::Other, "uuid", "PostgreSQL", "'00000000-0000-0000-0000-000000000000'"},
      {TFieldClass::Other, "jsonb", "PostgreSQL", "'{}'"},
      {TFieldClass::Other, "inet", "PostgreSQL", "'127.0.0.1'"},
      {TFieldClass::Other, "mood", "PostgreSQL", ""},
      {TFieldClass::Text, "varchar", "PostgreSQL", ""},
      // The type's own value before the class the driver gives it.
      {TFieldClass::Binary, "UUID", "MariaDB", "'00000000-0000-0000-0000-000000000000'"},
      {TFieldClass::Binary, "INET6", "MariaDB", "'::1'"},
      {TFieldClass::Text, "timetz", "PostgreSQL", "'00:00:00+00'"},
      {TFieldClass::Text, "SET", "MariaDB", "''"},
      // Geometry as each engine writes it; PostgreSQL's names mean nothing
      // elsewhere.
      {TFieldClass::Text, "point", "PostgreSQL", "'(0,0)'"},
      {TFieldClass::Binary, "POINT", "MariaDB", "ST_GeomFromText('POINT(0 0)')"},
      {TFieldClass::Binary, "POINT", "SQLite", "X'00'"},
      {TFieldClass::Text, "circle", "MariaDB", ""},
      // PostgreSQL's arrays, ranges and bit strings of n bits.
      {TFieldClass::Text, "_int4", "PostgreSQL", "'{}'"},
      {TFieldClass::Text, "_int4", "MariaDB", ""},
      {TFieldClass::Text, "int4range", "PostgreSQL", "'empty'"},
      {TFieldClass::Text, "datemultirange", "PostgreSQL", "'{}'"},
      {TFieldClass::Text, "bit", "PostgreSQL", "'000'", 3},
      {TFieldClass::Text, "bit", "PostgreSQL", "'0'", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " on " + c.Dbms);
    EXPECT_EQ(SampleOf(c.Class, c.Type, c.Dbms, c.Size), c.Sample);
  }
  // An enum takes its first value, quoted for SQL.
  TField feeling;
  feeling.FieldName = "feeling";
  feeling.AdoType = 202;
  feeling.TypeName = "mood";
  feeling.FirstValue = "it's";
  // The apostrophe is doubled and the whole put in quotes, so "it's" becomes a literal that SQL
  // accepts.
  EXPECT_EQ(FactsOf(feeling, {}, "PostgreSQL").Sample, "'it''s'");
  // In an expansion: text takes the dummy text in the format's quote, fields
  // without facts the dummy text as ###DUMMY# writes it.
  FormatCatalogue.Clear();
  TFormatRec& f = FormatTable[0];
  f.ListIndex = 0;
  f.AutoQuo = false;
  f.TextQ = "'";
  f.Dummy = "x";
  f.Lines[0] = "##F###SAMPLE#";
  f.LineCount = 1;
  FormatCount = 1;
  TFieldFacts text;
  text.Class = TFieldClass::Text;
  TFieldFacts when;
  when.Class = TFieldClass::Date;
  when.Sample = "'2000-01-01'";
  std::string source;
  MakeSource(WithFacts({" name", "*born"}, {}, {text, when}, {}), 0, source);
  // "name" has facts but an empty Sample, and its class Text puts x in quotes although its mark is
  // a blank. "born" has a Sample that already holds its quotes, so the "*" adds none.
  EXPECT_EQ(source, CrLf({"'x'", "'2000-01-01'",
                          "----------------------------------------------------------"}));
  MakeSource({" no", "*name"}, {}, "db", "t", 0, source);
  // Without facts the mark decides: a blank writes x bare, "*" puts it in quotes.
  EXPECT_EQ(source,
            CrLf({"x", "'x'", "----------------------------------------------------------"}));
  FormatCatalogue.Clear();
}

}  // namespace
