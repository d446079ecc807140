// SPDX-License-Identifier: Apache-2.0
// Expansion of one format into source text: every worked example as one row of
// a table, then the work record and the choice of the format.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GenerationJob.h"
#include "MakeSourceReference.h"
#include "TemplateTestSupport.h"
#include "UnitMkSql.h"

namespace {

using template_test::CrLf;
using Lines = std::vector<std::string>;

// Expands templates into source text and compares the result byte for byte with hand-written lines
// or with a second, step by step implementation. Hand-made formats go into the global FormatTable
// through PutFormat, after which the test sets FormatCount and calls MakeSource with the format's
// list index; other tests read template text or load a folder first. Record 256 of the same table
// is the work record that an expansion by list index writes to. Because the table, the count and
// the work record are global, the fixture clears the catalogue around each test. This constant is
// the closing line that ends each expanded format.
const std::string kClosing = "----------------------------------------------------------\r\n";

// The format and inputs of the worked examples; each case changes what it needs.
struct Case {
  const char* Name;
  Lines Body;
  Lines Expected;  // output lines, each ending in CR LF, before the closing line
  // The first character of an entry is a marker, not part of the name. "*" asks for quotes:
  // "*NAME" gives NAME and the dummy '0', while " AGE" gives AGE and a bare 0.
  Lines Output = {"*NAME", " AGE"};
  Lines Where = {"*CODE", " NO"};
  // When true, the separator is put in without a ###C# in the line, provided the line holds FIELD
  // or DUMMY.
  bool AutoQuo = true;
  std::string TextQ = "'";
  std::string Dummy = "0";
  // Follows each repetition but the last; the blank is part of the text and reaches the output.
  std::string FieldSep = ", ";
  // Stands before each repetition but the first, the opposite side from FieldSep.
  std::string WhereSep = "AND ";
  std::string Table = "T1";
  std::string Database = "DB1";
};

// Position is the slot in the table, ListIndex the number that MakeSource searches for; the two
// may differ. FormatCount is left to the caller, and so are the settings not named here, such as
// TrimEnd, which keep what the slot held. The body has to fit the record's lines, of which a test
// below fills 1024.
void PutFormat(int32_t Position, int32_t ListIndex, const Case& C) {
  TFormatRec& r = FormatTable[Position];
  r.ListIndex = ListIndex;
  r.Title = C.Name;
  r.TextQ = C.TextQ;
  r.AutoQuo = C.AutoQuo;
  r.Dummy = C.Dummy;
  r.FieldSep = C.FieldSep;
  r.WhereSep = C.WhereSep;
  r.LineCount = static_cast<int32_t>(C.Body.size());
  for (std::size_t k = 0; k < C.Body.size(); ++k) r.Lines[k] = C.Body[k];
}

// Three fields, so that a first, a middle and a last repetition can be told apart.
const Lines kThreeOutputs = {"*NAME", " AGE", " QTY"};

// The rows are built once, on the first call, and handed out by reference, so tests must copy a
// row before changing it. Other tests take rows 0 and 1 by number, so new rows belong after these
// two.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    std::vector<Case> c;
    // On a field line the automatic separator follows the name when FIELD stands alone and the
    // dummy when DUMMY does, so both lists of the statement end without a comma.
    c.push_back(
        {"an insert statement",
         {"INSERT INTO ###TABLE# (", "##F    ###FIELD#", ") VALUES (", "##F    ###DUMMY#", ");"},
         {"INSERT INTO T1 (", "    NAME, ", "    AGE", ") VALUES (", "    '0', ", "    0", ");"}});
    // With FIELD and DUMMY in one line the separator comes once: after the dummy on a field line,
    // before the name on a where line. In the second where repetition "WHERE" is dropped but the
    // blank behind it stays, hence " AND NO = 0" with a leading blank.
    c.push_back(
        {"an update statement",
         {"UPDATE ###TABLE# SET", "##F    ###FIELD# = ###DUMMY#", "##WWHERE ###FIELD# = ###DUMMY#"},
         {"UPDATE T1 SET", "    NAME = '0', ", "    AGE = 0", "WHERE CODE = '0'", " AND NO = 0"}});
    // "###FIELD####C#" is ###FIELD# directly followed by ###C#. Without AutoQuo the separator
    // comes from ###C# alone, and ###Q# gives a quote for the "*" field but nothing for the other
    // two.
    Case adjacentOff{"placeholders next to each other, AutoQuo false",
                     {"##F###FIELD####C#", "##F###INDEX#=###Q#x###Q#", "##W  ###C####FIELD#"},
                     {"NAME, ", "AGE, ", "QTY", "1='x'", "2=x", "3=x", "  CODE", "  AND NO"}};
    adjacentOff.Output = kThreeOutputs;
    adjacentOff.AutoQuo = false;
    c.push_back(adjacentOff);
    // AutoQuo adds its separator even when ###C# already gives one, so the first field becomes
    // "NAME, , ". The middle line holds neither FIELD nor DUMMY and gets none.
    Case adjacentOn{
        "placeholders next to each other, AutoQuo true: separators twice",
        {"##F###FIELD####C#", "##F###INDEX#=###Q#x###Q#", "##W  ###C####FIELD#"},
        {"NAME, , ", "AGE, , ", "QTY", "1='x'", "2=x", "3=x", "  CODE", "  AND AND NO"}};
    adjacentOn.Output = kThreeOutputs;
    c.push_back(adjacentOn);
    // A repeated line over no fields still leaves one empty output line. The last line is plain,
    // so its ###FIELD# stays while the database name is filled in.
    Case empty{"both field lists empty",
               {"A", "##F###FIELD#", "##W###FIELD#", "B ###FIELD# ###DATABASE#"},
               {"A", "", "", "B ###FIELD# DB1"}};
    empty.Output = {};
    empty.Where = {};
    c.push_back(empty);
    // Both prefixes are taken off and the where fields are used, not the output fields.
    c.push_back({"a field prefix followed by a where prefix: the where expansion",
                 {"##F##WX ###FIELD#"},
                 {"X CODE", "X AND NO"}});
    c.push_back({"a prefix with a lower-case letter is a plain line",
                 {"##f###FIELD#", "##w###FIELD#"},
                 {"##f###FIELD#", "##w###FIELD#"}});
    // The removal takes one word per repetition: the "where" at the end of the line survives in
    // both.
    c.push_back({"only the first WHERE, in any case, from the second repetition on",
                 {"##Wwhere ###FIELD# = ###DUMMY# -- where"},
                 {"where CODE = '0' -- where", " AND NO = 0 -- where"}});
    // The DUMMY step runs before the INDEX step, so the dummy text turns into '1' and 2. The
    // quotes are put around it earlier and stay.
    Case dummyIndex{"Dummy holding ###INDEX#: put in before the index is replaced",
                    {"##F###DUMMY#"},
                    {"'1', ", "2"}};
    dummyIndex.Dummy = "###INDEX#";
    c.push_back(dummyIndex);
    // A single entry is first and last at once, so neither the automatic separator nor ###C#
    // writes anything on either kind of line.
    Case single{"one output and one where field: no separator at all",
                {"##F###FIELD####C#", "##W###FIELD####C#"},
                {"NAME", "NO"}};
    single.Output = {"*NAME"};
    single.Where = {" NO"};
    c.push_back(single);
    // "*" is a marker with no name behind it, so the name is empty but the dummy is still quoted.
    // An entry without even a marker counts as unquoted and still takes part as a repetition.
    Case emptyNames{"a marker alone and an empty entry give empty names",
                    {"##F[###FIELD#]=###DUMMY#"},
                    {"[]='0', ", "[]=0"}};
    emptyNames.Output = {"*", ""};
    c.push_back(emptyNames);
    c.push_back({"a field line without FIELD and DUMMY gets no automatic separator",
                 {"##F-- ###INDEX#"},
                 {"-- 1", "-- 2"}});

    // Further edges.
    c.push_back({"a format without body lines gives the closing line alone", {}, {}});
    // Outside repeated lines there is no current field, so the placeholders that need one are left
    // as text.
    c.push_back({"plain lines keep the repetition placeholders",
                 {"###FIELD# ###DUMMY# ###INDEX# ###Q# ###C# ###TABLE#"},
                 {"###FIELD# ###DUMMY# ###INDEX# ###Q# ###C# T1"}});
    // The automatic separator comes with each FIELD, not once per line: "NAME, " and the blank of
    // the template give the two blanks after the comma.
    c.push_back({"every occurrence is replaced, the table also in field lines",
                 {"##F###TABLE#.###FIELD# ###FIELD# ###INDEX####INDEX# ###DATABASE#"},
                 {"T1.NAME,  NAME,  11 DB1", "T1.AGE AGE 22 DB1"}});
    // TABLE and DATABASE are replaced after the repetitions are written out, so they are also
    // found inside field names.
    Case brought{"table and database brought in by a field name are replaced",
                 {"##F###FIELD#"},
                 {"T1_ID, ", "DB1.X"}};
    brought.Output = {" ###TABLE#_ID", " ###DATABASE#.X"};
    c.push_back(brought);
    // TABLE comes before DATABASE: "X###DATABASE#" goes in first and then becomes XDB1.
    Case tableWithDatabase{
        "a table name holding ###DATABASE# is filled in by the next step", {"###TABLE#"}, {"XDB1"}};
    tableWithDatabase.Table = "X###DATABASE#";
    c.push_back(tableWithDatabase);
    Case emptyNames2{"empty table and database names remove their placeholders",
                     {"[###TABLE#][###DATABASE#]"},
                     {"[][]"}};
    emptyNames2.Table = "";
    emptyNames2.Database = "";
    c.push_back(emptyNames2);
    // The text a step puts in is not searched again by that step, so a field named ###FIELD# comes
    // out as it is. The second name brings in ###DUMMY#, whose step is still to come, and ends as
    // A0.
    Case laterSteps{"what a step puts in is replaced by later steps, never by itself",
                    {"##F<###FIELD#>"},
                    {"<###FIELD#, >", "<A0>"}};
    laterSteps.Output = {" ###FIELD#", " A###DUMMY#"};
    c.push_back(laterSteps);
    // "###DU", the name "M" and "MY#" meet as ###DUMMY#, which the next step turns into 0. Finding
    // all placeholders before the first replacement would miss this one.
    Case completes{
        "a field name that completes a later placeholder", {"##F###DU###FIELD#MY#"}, {"0"}};
    completes.Output = {" M"};
    c.push_back(completes);
    // The empty name leaves "###Q" and "#" side by side. They form ###Q#, and the "*" marker makes
    // that a quote.
    Case emptyJoins{"an empty value that joins the text into a later placeholder",
                    {"##F###Q###FIELD##"},
                    {"'"}};
    emptyJoins.Output = {"*"};
    c.push_back(emptyJoins);
    // Empty values between runs of "#": the runs meet and the next step
    // finds its placeholder in them.
    Case emptyDummy{"an empty dummy text joins two runs of # into ###Q#",
                    {"##F#####DUMMY##Q#"},
                    {"##''#Q#", ""}};
    emptyDummy.Dummy = "";
    emptyDummy.AutoQuo = false;
    c.push_back(emptyDummy);
    // Both names are empty, so each repetition forms ###C#: the separator for the first, nothing
    // for the last.
    Case emptyName{
        "an empty field name joins two runs of # into ###C#", {"##F#####FIELD##C#"}, {", ", ""}};
    emptyName.Output = {" ", ""};
    emptyName.AutoQuo = false;
    c.push_back(emptyName);
    // In the second field repetition two empty values in a row let "##" meet "#Q#". On the where
    // line the quote of "*CODE" keeps the runs apart, while " NO" has none, so ###C# forms and
    // gives "AND ".
    Case emptyBackToBack{"empty values back to back, and an empty quote in a where line",
                         {"##F#####FIELD####DUMMY##Q#", "##W#####Q##C#"},
                         {"##''#Q#", "", "##'#C#", "AND "}};
    emptyBackToBack.Output = {"*", " "};
    emptyBackToBack.Dummy = "";
    emptyBackToBack.AutoQuo = false;
    c.push_back(emptyBackToBack);
    // INDEX is done before Q. The empty quote joins "###IN" and "DEX#" too late, so the result
    // stays in the output.
    Case earlierStays{
        "a placeholder joined after its own step stays", {"##F###IN###Q#DEX#"}, {"###INDEX#"}};
    earlierStays.Output = {" A"};
    c.push_back(earlierStays);
    // The quote completes ###FIELD# after the FIELD step is over, so it stays as text. The second
    // field has no quote and keeps just "FIELD#".
    Case quoteBrings{"a quote text holding # takes part in later steps",
                     {"##F###Q#FIELD#"},
                     {"###FIELD#", "FIELD#"}};
    quoteBrings.TextQ = "###";
    c.push_back(quoteBrings);
    Case hashName{"a field name with # in it", {"##F<###FIELD#>"}, {"<A#B, >", "<#>"}};
    hashName.Output = {" A#B", "*#"};
    c.push_back(hashName);
    // The last literal is split because a hex escape takes in all hex digits that follow: written
    // in one piece, the "A" of AGE would become part of "\x05".
    c.push_back({"control bytes in a line stay",
                 {"##F\x01\x05###FIELD#\x02"},
                 {"\x01\x05NAME, \x02",
                  "\x01\x05"
                  "AGE\x02"}});
    // The word is searched in the template's line, not in the values, so a field named WHERE keeps
    // its name in the second repetition.
    Case whereInName{
        "a WHERE that a field name brings in stays", {"##W###FIELD#"}, {"WHERE", "AND WHERE"}};
    whereInName.Where = {"*WHERE", " WHERE"};
    c.push_back(whereInName);
    // Two blanks before the word and one after it remain once it is removed, which makes the three
    // blanks before AND.
    Case threeWhere{"WHERE removed from every repetition but the first, mixed case",
                    {"##W  WhErE ###FIELD# = ###Q#?###Q# WHERE"},
                    {"  WhErE A = '?' WHERE", "   AND B = ? WHERE", "   AND C = '?' WHERE"}};
    threeWhere.Where = {"*A", " B", "*C"};
    c.push_back(threeWhere);
    // Without FIELD in the line, the dummy takes over as the place for the separator.
    Case dummyOnlyWhere{"a where line with DUMMY alone puts the separator before the dummy",
                        {"##W###DUMMY#"},
                        {"'0'", "AND 0"}};
    c.push_back(dummyOnlyWhere);
    // The marker "x" is dropped from the name like any other, but only "*" brings quotes. With an
    // empty dummy and separator nothing is left behind the "=".
    Case fieldOnlyNoQuote{"no quote for a marker other than *; empty settings",
                          {"##F###Q####FIELD####Q#=###DUMMY####C#"},
                          {"NAME=", "AGE="}};
    fieldOnlyNoQuote.Output = {"xNAME", " AGE"};
    fieldOnlyNoQuote.TextQ = "\"";
    fieldOnlyNoQuote.Dummy = "";
    fieldOnlyNoQuote.FieldSep = "";
    c.push_back(fieldOnlyNoQuote);
    Case wide{"UTF-8 names and full-width blanks pass through",
              {"##F　###FIELD#　###DUMMY#", "　###TABLE#"},
              {"　名前　'値', ", "　年齢　値", "　表"}};
    wide.Output = {"*名前", " 年齢"};
    wide.Dummy = "値";
    wide.Table = "表";
    c.push_back(wide);
    // A line that is nothing but a prefix and a blank is still repeated once per where field, here
    // without a separator.
    Case blanksKept{"blanks after the prefix belong to each repetition", {"##W "}, {" ", " "}};
    c.push_back(blanksKept);
    // Only CR LF ends an output line here; the LF is part of the body line's text.
    Case lfInside{"a lone LF inside a body line reaches the output as it is",
                  {"a\nb ###TABLE#"},
                  {"a\nb T1"}};
    c.push_back(lfInside);
    return c;
  }();
  return cases;
}

// The catalogue is global, so it is cleared before a test because of what earlier tests loaded,
// and after it so that nothing stays for later ones.
class MakeSourceTest : public ::testing::Test {
protected:
  void SetUp() override { FormatCatalogue.Clear(); }
  void TearDown() override { FormatCatalogue.Clear(); }
};

TEST_F(MakeSourceTest, WorkedExamples) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.Name);
    // Each row starts from a cleared catalogue, as PutFormat does not write all of a record's
    // settings.
    FormatCatalogue.Clear();
    PutFormat(0, 0, c);
    FormatCount = 1;
    // The old text must be gone afterwards: MakeSource replaces the string and does not add to it.
    std::string source = "previous";
    MakeSource(c.Output, c.Where, c.Database, c.Table, 0, source);
    EXPECT_EQ(source, CrLf(c.Expected) + kClosing);
  }
}

// "#TRIMEND=ON" drops blanks and tabs at the end of every output line, the
// separators' included; a lone CR ends no line and keeps what is before it.
TEST_F(MakeSourceTest, TrimEndDropsBlanksAtTheEndsOfOutputLines) {
  Case c{"trailing blanks",
         {"INSERT INTO ###TABLE# (  ", "##F    ###FIELD#", "\t \t", "a \rb\t "},
         {}};
  // The blank at the end of the table name falls inside the line, before " (", so it stays in both
  // runs. This shows that just the ends of finished output lines are trimmed.
  c.Table = "T1 ";
  for (const bool trim : {false, true}) {
    SCOPED_TRACE(trim);
    FormatCatalogue.Clear();
    PutFormat(0, 0, c);
    // Set after PutFormat, which leaves this setting alone.
    FormatTable[0].TrimEnd = trim;
    FormatCount = 1;
    std::string source;
    MakeSource(c.Output, c.Where, c.Database, c.Table, 0, source);
    // Trimming empties the "\t \t" line but keeps its line end. In the last line the blank before
    // the lone CR stays, while the tab and blank at the end go.
    EXPECT_EQ(source,
              trim ? CrLf({"INSERT INTO T1  (", "    NAME,", "    AGE", "", "a \rb"}) + kClosing
                   : CrLf({"INSERT INTO T1  (  ", "    NAME, ", "    AGE", "\t \t", "a \rb\t "}) +
                         kClosing);
  }
}

// The line ends inside a value are output line ends too, and a CR at the end
// of a value, before its line's own end, is a lone CR.
TEST_F(MakeSourceTest, TrimEndTrimsBeforeTheLineEndsInsideValues) {
  Case c{"line ends in names", {"##F###FIELD#"}, {}};
  // The first name ends one line inside itself, giving "A" and "B ,". The CR of the second is
  // followed by the separator, so the blank before it stays. The third brings its own line end, so
  // the line's own end adds an empty line.
  c.Output = {" A \r\nB ", " C \r", " D\t\r\n"};
  FormatCatalogue.Clear();
  PutFormat(0, 0, c);
  FormatTable[0].TrimEnd = true;
  FormatCount = 1;
  std::string source;
  MakeSource(c.Output, c.Where, c.Database, c.Table, 0, source);
  EXPECT_EQ(source, "A\r\nB ,\r\nC \r,\r\nD\r\n\r\n" + kClosing);
}

// Lines chosen by the fields' facts: each rule of conditions, blocks and
// their separators on field and where lines, with AutoQuo on (the default)
// and off, for one table of four output and three where fields.
TEST_F(MakeSourceTest, ConditionsAndBlocksChooseTheLinesOfEachField) {
  // The three flags follow each other in the order nullable, key, automatic; mixing them up would
  // still compile.
  auto facts = [](TFieldClass Class, const char* Type, const char* Size, bool Nullable, bool Key,
                  bool Auto) {
    TFieldFacts f;
    f.Class = Class;
    f.TypeName = Type;
    f.SizeText = Size;
    f.Nullable = Nullable;
    f.Key = Key;
    f.AutoIncrement = Auto;
    return f;
  };
  const TFieldFacts id = facts(TFieldClass::Integer, "int4", "", false, true, true);
  const TFieldFacts name = facts(TFieldClass::Text, "varchar", "40", false, false, false);
  const TFieldFacts born = facts(TFieldClass::Date, "date", "", true, false, false);
  const TFieldFacts note = facts(TFieldClass::Text, "varchar", "200", true, false, false);
  const TFieldFacts code = facts(TFieldClass::Text, "char", "4", false, true, false);
  TRunInputs inputs;
  // Facts belong to entries by position, for output and where fields separately. "id" and "born"
  // are in both lists, "code" only among the where fields, so a mix-up of the lists changes the
  // expected lines.
  inputs.OutputFields = {" id", "*name", " born", "*note"};
  inputs.OutputFacts = {id, name, born, note};
  inputs.WhereFields = {" id", "*code", " born"};
  inputs.WhereFacts = {id, code, born};
  inputs.TableName = "nc.order_item";
  inputs.SchemaName = "nc";
  inputs.BareTableName = "order_item";
  inputs.DatabaseName = "DB1";

  // Conditions are settled before anything is counted. For "##W[!KEY]WHERE" only born remains, so
  // it is the first repetition and keeps its WHERE although it is the third where field. Likewise
  // "##F[TEXT FIRST]" first narrows four fields to name and note and then takes name. In a block,
  // ###INDEX# counts the block's fields: with id left out, born is 2 and note is 3.
  const struct {
    const char* Name;
    Lines Template;  // after "#FIELDSEP=,", "#WHERESEP=AND", "#TEXTQ='", "#DUMMY=0"
    Lines Expected;
  } cases[] = {
      {"a key line", {"##F[KEY]    @Id ###FIELD#"}, {"    @Id id"}},
      {"AutoQuo's separator counts over the line's fields",
       {"##F[!KEY]    ###FIELD#"},
       {"    name, ", "    born, ", "    note"}},
      {"###C# and ###INDEX# count over the line's fields, AutoQuo off",
       {"#AUTOQUO=OFF", "##F[!AUTO]$###INDEX# ###FIELD####C#"},
       {"$1 name, ", "$2 born, ", "$3 note"}},
      {"every term must hold; | is any of its words; ! none of them",
       {"#AUTOQUO=OFF", "##F[TEXT|DATE NULL]a ###FIELD#", "##F[!TEXT|DATE]b ###FIELD#",
        "##F[NULL,\t!DATE]c ###FIELD#", "##F[SIZE]d ###FIELD#(###SIZE#)", "##F[ALL]e ###FIELD#"},
       {"a born", "a note", "b id", "c note", "d name(40)", "d note(200)", "e id", "e name",
        "e born", "e note"}},
      {"FIRST and LAST go by the place among the fields that meet the other terms",
       {"#AUTOQUO=OFF", "##F[TEXT FIRST]a ###FIELD####C#", "##F[TEXT LAST]b ###FIELD#",
        "##F[FIRST|LAST]c ###FIELD####C#", "##F[!FIRST]d ###INDEX#", "##F[KEY FIRST LAST]e"},
       {"a name", "b note", "c id, ", "c note", "d 1", "d 2", "d 3", "e"}},
      {"a line or block that no field meets writes no line; a plain line over none one empty line",
       {"A", "##F[BOOLEAN]x", "##F[KEY !AUTO]y", "##F[BOOLEAN]{", "z", "##}", "##F{",
        "##[BOOLEAN]w", "##}", "##F[!FIRST !LAST NULL]v", "B"},
       {"A", "B"}},
      {"faulty conditions and text that is none are written as text",
       {"#AUTOQUO=OFF", "##F[KYE]a", "##F[KEY|FIRST]b", "##F[!]c", "##F[i]d", "##F[ALL][TEXT]e",
        "##F[KEY]{x"},
       {"[KYE]a",       "[KYE]a",       "[KYE]a", "[KYE]a", "[KEY|FIRST]b", "[KEY|FIRST]b",
        "[KEY|FIRST]b", "[KEY|FIRST]b", "[!]c",   "[!]c",   "[!]c",         "[!]c",
        "[i]d",         "[i]d",         "[i]d",   "[i]d",   "[TEXT]e",      "[TEXT]e",
        "[TEXT]e",      "[TEXT]e",      "{x"}},
      {"the first WHERE and the separator go by the where line's fields",
       {"##W[!KEY]WHERE ###FIELD# = ###DUMMY#", "##W[KEY]WHERE ###FIELD# = ###DUMMY#"},
       {"WHERE born = 0", "WHERE id = 0", " AND code = '0'"}},
      {"###C# on a where line goes by its fields, AutoQuo off",
       {"#AUTOQUO=OFF", "##W[!AUTO]  ###C####FIELD#"},
       {"  code", "  AND born"}},
      {"a block: its lines for each field in turn, its ##[...] lines for those that meet them",
       {"#AUTOQUO=OFF", "##F[!AUTO]{", "    ###PASCAL# ###CAMEL####C#", "##[NULL]    // ###INDEX#",
        "##}", "end"},
       {"    Name name, ", "    Born born, ", "    // 2", "    Note note", "    // 3", "end"}},
      {"AutoQuo on every line of a block, by the block's fields",
       {"##F[KEY|DATE] {", "    ###FIELD#", "    -- ###DUMMY#", "    ###INDEX#", "##}  "},
       {"    id, ", "    -- 0, ", "    1", "    born", "    -- 0", "    2"}},
      {"an inner condition's FIRST and LAST among the block's fields; ###C# and ###INDEX# stay "
       "the block's",
       {"#AUTOQUO=OFF", "##F{", "##[TEXT FIRST]first ###FIELD#", "##[TEXT]###INDEX#:###FIELD####C#",
        "##[TEXT LAST]last", "##}"},
       {"first name", "2:name, ", "4:note", "last"}},
      {"a where block: from its second field on, the first line holding WHERE loses it",
       {"#AUTOQUO=OFF", "##W{", "-- ###FIELD#", "##[KEY]WHERE k ###C####FIELD#",
        "WHERE x ###FIELD#", "##}"},
       {"-- id", "WHERE k id", "WHERE x id", "-- code", " k AND code", "WHERE x code", "-- born",
        " x born"}},
      {"AutoQuo in a where block puts the separator before the field of each line",
       {"##W[KEY]{", "WHERE ###FIELD# = ###DUMMY#", "  -- ###FIELD#", "##}"},
       {"WHERE id = 0", "  -- id", " AND code = '0'", "  -- AND code"}},
      {"a block ends at a field or where line, and at the end; ##} with text is a block line",
       {"#AUTOQUO=OFF", "##F[KEY]{", "@Id", "##W[KEY]###FIELD#", "##F[DATE]{", "##} x",
        "###FIELD#"},
       {"@Id", "id", "code", "##} x", "born"}},
      {"##} and ##[...] outside a block are text", {"##}", "##[KEY] x"}, {"##}", "##[KEY] x"}},
      {"the table name in camelCase and PascalCase, keywords of the language kept apart",
       {"#LANGUAGE=JAVA", "###TABLECAMEL# ###TABLEPASCAL# ###TABLENAME# ###SCHEMA# ###TABLE#",
        "##F[KEY]class ###TABLEPASCAL#"},
       {"orderItem OrderItem order_item nc nc.order_item", "class OrderItem"}},
      {"#NULLWRAP wraps the #TYPE. text of nullable fields; #TYPENULL. is taken as it stands",
       {"#NULLWRAP=Optional[%]", "#TYPE.INTEGER=int", "#TYPE.TEXT=str", "#TYPE.DATE=date",
        "#TYPENULL.varchar=NullStr", "#AUTOQUO=OFF", "##F###FIELD#: ###MAPTYPE#"},
       {"id: int", "name: str", "born: Optional[date]", "note: NullStr"}},
      {"every % is the type; an empty mapped text is not wrapped",
       {"#NULLWRAP=%|%", "#TYPE.*=", "#TYPE.TEXT=s", "#AUTOQUO=OFF", "##F[NULL]###MAPTYPE#"},
       {"", "s|s"}},
      {"#NULLWRAP without % wraps nothing",
       {"#NULLWRAP=Optional", "#TYPE.*=T", "#AUTOQUO=OFF", "##F[NULL]###MAPTYPE#"},
       {"T", "T"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The row's own lines come after the common settings, so a row can add settings such as
    // #AUTOQUO=OFF ahead of its body. A separator read from text gains a blank: "," is written as
    // ", " in the expected lines.
    const std::string text =
        CrLf({"#FIELDSEP=,", "#WHERESEP=AND", "#TEXTQ='", "#DUMMY=0"}) + CrLf(c.Template);
    // The record has room for over a thousand strings, so it is kept on the heap and not on the
    // test's stack.
    const auto f = std::make_unique<TFormatRec>();
    ReadFormatText(text, "t.txt", *f);
    // Each row gets its own scratch, so no row depends on what an earlier one left there.
    TExpansionScratch scratch;
    std::string source;
    // Works on the record it is given, so the global table and FormatCount play no part in this
    // test.
    ExpandFormat(*f, inputs, source, scratch);
    EXPECT_EQ(source, CrLf(c.Expected) + kClosing);
  }
}

TEST_F(MakeSourceTest, UnknownPositionChangesNothing) {
  PutFormat(0, 0, Cases()[0]);
  FormatCount = 1;
  TFormatRec& work = FormatTable[256];
  // Marks the work record with values that no expansion here would give, so that a write before
  // the failed search shows.
  work.LineCount = 3;
  work.Lines[0] = "kept";
  // 1 lies just past the loaded format, -1 is below all of them, and 256 is the slot of the work
  // record, which must not be found as a format.
  for (int32_t position : {1, -1, 256}) {
    SCOPED_TRACE(position);
    std::string source = "unchanged";
    MakeSource({"*A"}, {}, "D", "T", position, source);
    EXPECT_EQ(source, "unchanged");
    EXPECT_EQ(work.LineCount, 3);
    EXPECT_EQ(work.Lines[0], "kept");
  }
}

TEST_F(MakeSourceTest, OnlyLoadedRecordsAreSearchedAndTheLastMatchCounts) {
  Case first{"first", {"first"}, {}};
  Case second{"second", {"second"}, {}};
  Case beyond{"beyond", {"beyond"}, {}};
  // Two loaded records share list index 7, and the later one decides: the text is "second".
  PutFormat(0, 7, first);
  PutFormat(1, 7, second);
  PutFormat(2, 3, beyond);  // not counted by FormatCount
  FormatCount = 2;
  std::string source;
  MakeSource({}, {}, "", "", 7, source);
  EXPECT_EQ(source, "second\r\n" + kClosing);
  source = "x";
  // Index 3 is in the table, but in a slot past FormatCount, so the search does not reach it and
  // the string keeps "x".
  MakeSource({}, {}, "", "", 3, source);
  EXPECT_EQ(source, "x");
}

TEST_F(MakeSourceTest, WorkRecordHoldsExpandedLinesBeforeTableAndDatabase) {
  PutFormat(0, 0, {"t", {"###TABLE# ###DATABASE#", "##F###FIELD#", "##W###FIELD#"}, {}});
  FormatCount = 1;
  TFormatRec& work = FormatTable[256];
  // Slot 3 is the first one past the format's three lines. It must survive, as must the title and
  // quote text set below.
  work.Lines[3] = "untouched";
  work.Title = "work";
  work.TextQ = "q";
  std::string source;
  MakeSource({"*NAME", " AGE"}, {" NO"}, "DB1", "T1", 0, source);
  EXPECT_EQ(work.LineCount, 3);
  EXPECT_EQ(work.Lines[0], "###TABLE# ###DATABASE#");
  // All repetitions of one template line share one entry, joined by CR LF and without a line end
  // after the last, so LineCount stays 3.
  EXPECT_EQ(work.Lines[1], "NAME, \r\nAGE");
  EXPECT_EQ(work.Lines[2], "NO");
  EXPECT_EQ(work.Lines[3], "untouched");
  EXPECT_EQ(work.Title, "work");
  EXPECT_EQ(work.TextQ, "q");

  // A shorter format afterwards rewrites only its own lines.
  PutFormat(1, 1, {"short", {"only"}, {}});
  FormatCount = 2;
  // LineCount drops to 1, which is what marks the end of the valid lines; the entries behind it
  // still hold the text of the longer format.
  MakeSource({}, {}, "", "", 1, source);
  EXPECT_EQ(source, "only\r\n" + kClosing);
  EXPECT_EQ(work.LineCount, 1);
  EXPECT_EQ(work.Lines[0], "only");
  EXPECT_EQ(work.Lines[1], "NAME, \r\nAGE");
}

TEST_F(MakeSourceTest, LoadedFormatStaysUntouched) {
  const Case& c = Cases()[1];
  PutFormat(0, 0, c);
  FormatCount = 1;
  std::string source;
  MakeSource(c.Output, c.Where, "DB1", "T1", 0, source);
  // The second call would differ if the first had written its expansion back into the loaded
  // record.
  MakeSource(c.Output, c.Where, "DB1", "T1", 0, source);
  EXPECT_EQ(source, CrLf(c.Expected) + kClosing);
  EXPECT_EQ(template_test::BodyOf(FormatTable[0]), c.Body);
  EXPECT_EQ(FormatCount, 1);
}

// Fills all 1024 lines. The even ones repeat for two fields, so 512 of them give 1024 output lines
// and the odd ones 512 more, 1536 in all, while the work record still counts 1024.
TEST_F(MakeSourceTest, FullRecordOfLinesExpands) {
  Case c{"full", {}, {}};
  for (int k = 0; k < 1024; ++k) {
    c.Body.push_back(k % 2 == 0 ? "##F###FIELD#" : "line " + std::to_string(k));
    c.Expected.push_back(k % 2 == 0 ? "NAME, " : "line " + std::to_string(k));
    if (k % 2 == 0) c.Expected.push_back("AGE");
  }
  PutFormat(0, 0, c);
  FormatCount = 1;
  std::string source;
  MakeSource(c.Output, c.Where, "DB1", "T1", 0, source);
  EXPECT_EQ(source, CrLf(c.Expected) + kClosing);
  EXPECT_EQ(FormatTable[256].LineCount, 1024);
}

// The production code (which finds the placeholders of a line once) against
// the expansion step by step, on many random lines built from pieces of
// placeholders.
namespace reference = make_source_reference;

// Each round builds a random format in record 0 and compares MakeSource with the reference, which
// applies one step after another. The pieces are mostly broken placeholders, so that values put in
// between them often complete one, the case where a search done once and the step by step search
// could part ways.
TEST_F(MakeSourceTest, AgreesWithTheRulesOnRandomLines) {
  const std::vector<std::string> pieces = {
      "###FIELD#",  "###DUMMY#", "###INDEX#", "###Q#",  "###C#",       "###TABLE#",  "###DATABASE#",
      "###",        "##",        "#",         "FIELD#", "DUMMY#",      "INDEX#",     "Q#",
      "C#",         "DU",        "MY#",       "IN",     "DEX#",        "WHERE",      "where",
      "WhE",        "RE",        " ",         "x",      "名",          "\x01",       "\x04",
      "###DU",      "###Q",      "###IN",     "###FIE", "LD#",         "MMY#",       "######",
      "###PARAM#",  "PARAM#",    "PA",        "RAM#",   "###CAMEL#",   "###TYPE#",   "###NULL#",
      "###PASCAL#", "PASCAL#",   "CA",        "MEL#",   "###MAPTYPE#", "###SAMPLE#", "###MAP",
      "TYPE#",      "SAM",       "PLE#"};
  // Pieces that join into placeholders around a value put in.
  const std::vector<std::string> joining = {"###",       "#",         "DU",        "MY#",   "Q",
                                            "IN",        "DEX#",      "###FIELD#", "###Q#", "###C#",
                                            "###DUMMY#", "###PARAM#", "RAM#"};
  // Runs of "#", each before a placeholder or the end of one, so that
  // placeholders stand back to back and runs meet across empty values.
  const std::vector<std::string> hashes = {"", "#", "##", "###"};
  const std::vector<std::string> afterRun = {
      "###FIELD#", "###DUMMY#", "###INDEX#", "###Q#", "###C#",     "Q#",    "C#",
      "DUMMY#",    "FIELD#",    "Q",         "#",     "###PARAM#", "PARAM#"};
  const std::vector<std::string> prefixes = {"", "##F", "##W", "##F##W", "##f", "#"};
  const std::vector<std::string> values = {"", "'", "#", "###", "0", "AND", ",", "Q#", "###Q#"};
  // Values without "#", with which lines of placeholders found once are used.
  const std::vector<std::string> plainValues = {"", "'", "0", "AND", ","};
  const std::vector<std::string> names = {
      "*NAME",  " AGE",   "*",      "",       " ###DUMMY#", "*M",   " DU",        "*#",
      " WHERE", "*FIELD", " ###",   "x###Q#", " M",         "*LD",  " MY",        " Q",
      "*Q",     " ",      " order", "*a b",   " A-b",       " a_b", " ###PARAM#", " class"};
  // A fixed seed makes a failure repeatable with the same standard library; how
  // uniform_int_distribution maps the numbers is left to each library.
  const std::mt19937::result_type seed = 20240601;
  std::mt19937 random(seed);
  // Needs a list with at least one entry, as size() - 1 would wrap around on an empty one.
  auto pick = [&](const std::vector<std::string>& From) {
    return From[std::uniform_int_distribution<std::size_t>(0, From.size() - 1)(random)];
  };
  // Mostly empty, so that runs of "#" meet across the values.
  auto pickOften = [&](const std::vector<std::string>& From) {
    return random() % 2 == 0 ? std::string() : pick(From);
  };
  for (int round = 0; round < 20000; ++round) {
    FormatCatalogue.Clear();
    TFormatRec& f = FormatTable[0];
    f.ListIndex = 0;
    // Three sorts of lines: 0 takes any pieces, 1 those that join around a value, 2 runs of "#"
    // before placeholders. The sort also decides which values are drawn below.
    const int kind = static_cast<int>(random() % 3);
    auto value = [&] { return kind == 2 ? pickOften(plainValues) : pick(values); };
    f.TextQ = value();
    f.Dummy = value();
    // The blank is added by hand, as the format is not read from text here. A separator is
    // therefore never empty, even when the drawn value is.
    f.FieldSep = (kind == 2 ? pick(plainValues) : pick(values)) + " ";
    f.WhereSep = (kind == 2 ? pick(plainValues) : pick(values)) + " ";
    f.AutoQuo = random() % 2 == 0;
    // Each modulus has to stay within the number of values of its enum; a value added to an enum
    // is not tried until the modulus grows with it.
    f.NameQuote = static_cast<TNameQuote>(random() % 3);
    f.NameEscape = static_cast<TNameEscape>(random() % 3);
    f.Language = static_cast<TCodeLanguage>(random() % 5);
    f.TrimEnd = random() % 2 == 0;
    f.LineCount = 1 + static_cast<int32_t>(random() % 3);
    for (int32_t k = 0; k < f.LineCount; ++k) {
      std::string line = pick(prefixes);
      // The loop runs down to 0 inclusive, so a line has one to six pieces after its prefix.
      for (int p = static_cast<int>(random() % 6); p >= 0; --p) {
        if (kind == 2) {
          line += pick(hashes);
          line += pick(afterRun);
        } else {
          line += pick(kind == 0 ? pieces : joining);
        }
      }
      f.Lines[k] = line;
    }
    FormatCount = 1;
    Lines output;
    Lines where;
    // For the third sort half of the names are a marker alone, which is an empty name, so runs of
    // "#" meet across it.
    auto name = [&] { return kind == 2 && random() % 2 == 0 ? std::string(" ") : pick(names); };
    for (int e = static_cast<int>(random() % 4); e > 0; --e) output.push_back(name());
    for (int e = static_cast<int>(random() % 4); e > 0; --e) where.push_back(name());
    // The second table name holds a placeholder itself and so checks that TABLE is replaced before
    // DATABASE.
    const std::string table = random() % 2 == 0 ? "T1" : "###DATABASE#";
    std::string source;
    MakeSource(output, where, "DB1", table, 0, source);
    const std::string expected = reference::MakeSource(f, output, where, "DB1", table);
    // Compared by hand so that the text for the message is built on failure only. FAIL leaves the
    // test, so the first differing round is the one reported.
    if (source != expected) {
      std::string lines;
      for (int32_t k = 0; k < f.LineCount; ++k) lines += "[" + f.Lines[k] + "] ";
      FAIL() << "seed " << seed << ", round " << round << ": " << lines << "\nTextQ [" << f.TextQ
             << "] Dummy [" << f.Dummy << "] FieldSep [" << f.FieldSep << "] WhereSep ["
             << f.WhereSep << "] AutoQuo " << f.AutoQuo << "\ngot:\n"
             << source << "\nexpected:\n"
             << expected;
    }
  }
}

// The same on random templates of the forms that choose lines by the
// fields' facts: conditions on field and where lines (good, faulty and text
// that only looks like one), blocks with lines of their own conditions,
// closed, unclosed and stray, the table name cases and #NULLWRAP, for random
// facts of each field (a list of facts may be missing or shorter than its
// entries). Each template is read from its text as a file would be.
TEST_F(MakeSourceTest, AgreesWithTheRulesOnRandomTemplatesWithConditionsAndBlocks) {
  // Unlike the test above, the templates pass through ReadFormatText, so reading of conditions and
  // blocks is compared along with expansion.
  const std::mt19937::result_type seed = 20270101;
  std::mt19937 random(seed);
  auto pick = [&](const std::vector<std::string>& From) {
    return From[std::uniform_int_distribution<std::size_t>(0, From.size() - 1)(random)];
  };
  auto chance = [&](int Percent) { return static_cast<int>(random() % 100) < Percent; };
  // FIRST, LAST, KEY, NULL and TEXT are listed more than once so that they are drawn more often;
  // the place words matter most together with a term that narrows the fields.
  const std::vector<std::string> words = {
      "KEY",   "AUTO",    "NULL",  "SIZE", "ALL",       "TEXT",   "INTEGER", "DECIMAL",
      "FLOAT", "BOOLEAN", "DATE",  "TIME", "TIMESTAMP", "BINARY", "NATIVE",  "OTHER",
      "FIRST", "LAST",    "FIRST", "LAST", "KEY",       "NULL",   "TEXT"};
  const std::vector<std::string> faulty = {"KYE", "", "!", "FIRST|KEY", "KEY|", "K!EY", "!!KEY"};
  const std::vector<std::string> between = {" ", ",", ", ", "\t", "  "};
  // "[" and what follows it: a condition, a faulty one, or text that is none.
  auto condition = [&] {
    if (chance(10)) return pick({"[i]", "[###FIELD#]", "[KEY", "[]", "[ ]", "[key]", "[KEY]]"});
    std::string text = "[";
    if (chance(20)) text += pick({" ", ","});
    for (int t = 1 + static_cast<int>(random() % 3); t > 0; --t) {
      if (chance(30)) text += "!";
      text += chance(8) ? pick(faulty) : pick(words);
      if (chance(25)) text += "|" + pick(words);
      // t counts down to 1, so a divider follows each term but the last.
      if (t > 1) text += pick(between);
    }
    return text + (chance(20) ? " ]" : "]");
  };
  const std::vector<std::string> pieces = {"###FIELD#",
                                           "###DUMMY#",
                                           "###INDEX#",
                                           "###Q#",
                                           "###C#",
                                           "###PARAM#",
                                           "###TYPE#",
                                           "###SIZE#",
                                           "###NULL#",
                                           "###KEY#",
                                           "###AUTO#",
                                           "###CAMEL#",
                                           "###PASCAL#",
                                           "###MAPTYPE#",
                                           "###SAMPLE#",
                                           "###TABLE#",
                                           "###TABLENAME#",
                                           "###SCHEMA#",
                                           "###TABLECAMEL#",
                                           "###TABLEPASCAL#",
                                           "###DATABASE#",
                                           "WHERE ",
                                           "where",
                                           " ",
                                           "x",
                                           "=",
                                           "{",
                                           "}",
                                           "[",
                                           "]",
                                           "##",
                                           "#",
                                           "###",
                                           "TABLE",
                                           "CAMEL#",
                                           "###TABLE"};
  auto text = [&] {
    std::string t;
    for (int p = static_cast<int>(random() % 4); p > 0; --p) t += pick(pieces);
    return t;
  };
  const std::vector<std::string> prefixes = {"##F", "##W", "##F", "##W", "##F##W"};
  // Draws among eight forms. Blocks are not built as matching pairs: openers, closers and
  // "##[...]" lines come independently, which is how unclosed blocks and stray closers arise. The
  // order in which the operands of "+" draw is up to the compiler, so the same seed may give other
  // lines elsewhere; the failure message therefore prints the whole template.
  auto line = [&]() -> std::string {
    switch (random() % 8) {
      case 0:
        return text();  // a plain line
      case 1:
      case 2:
        return pick(prefixes) + (chance(60) ? condition() : "") + text();
      case 3:
        // "{x" looks like an opener but has text after the brace, so it must be written as text.
        return pick(prefixes) + (chance(60) ? condition() : "") + pick({"{", " { ", "{\t", "{x"});
      case 4:
        return pick({"##}", "##}  ", "##} x", "##}}"});
      case 5:
      case 6:
        // Two of the eight forms, because such a line has a meaning only while a block is open and
        // is plain text otherwise.
        return "##" + condition() + text();
      default:
        return pick(prefixes) + text();
    }
  };
  const std::vector<std::string> names = {"*NAME", " AGE",       " order", "*a b",
                                          " A-b",  " class",     " id",    " 1st_try",
                                          "*",     " ###DUMMY#", " x#y"};
  const std::vector<std::string> types = {"int4", "varchar", "DATE", "numeric", "", "x#"};
  // The class and the type name are drawn apart and need not fit together, so a mapping by class
  // and one by type name can disagree. The type "x#" brings a "#" in through a value.
  auto facts = [&] {
    TFieldFacts f;
    f.TypeName = pick(types);
    // Eleven is the number of class values tried here and must not exceed what the enum holds.
    f.Class = static_cast<TFieldClass>(random() % 11);
    f.SizeText = pick({"", "", "40", "12,3"});
    f.Nullable = chance(50);
    f.Key = chance(35);
    f.AutoIncrement = chance(25);
    f.Sample = pick({"", "0", "'2000-01-01'"});
    return f;
  };
  // One scratch for every round, as a run's expansions share one: what it
  // keeps of one round's fields must not reach the next.
  TExpansionScratch scratch;
  for (int round = 0; round < 20000; ++round) {
    std::string file;
    file += chance(50) ? "#AUTOQUO=ON\r\n" : "#AUTOQUO=OFF\r\n";
    file += "#TEXTQ=" + pick({"'", "\"", ""}) + "\r\n";
    file += "#DUMMY=" + pick({"0", "", "?"}) + "\r\n";
    file += "#FIELDSEP=" + pick({",", "", ";"}) + "\r\n";
    file += "#WHERESEP=" + pick({"AND", "", "OR"}) + "\r\n";
    if (chance(30)) file += "#NAMEQUOTE=" + pick({"ON", "ALWAYS"}) + "\r\n";
    if (chance(50)) {
      file += "#LANGUAGE=" +
              pick({"CPP", "JAVA", "PYTHON", "CSHARP", "GO", "TYPESCRIPT", "KOTLIN", "RUST"}) +
              "\r\n";
    }
    if (chance(30)) file += "#TRIMEND=ON\r\n";
    if (chance(60)) {
      // The DATE entry maps to an empty text, which differs from having no entry: it must not be
      // wrapped, and the "*" entry must not stand in for it.
      file += "#TYPE.INTEGER=int\r\n#TYPE.DATE=\r\n#TYPE.varchar=String\r\n";
      if (chance(50)) file += "#TYPE.*=Object\r\n";
      if (chance(40)) file += "#TYPENULL.TEXT=string?\r\n";
      if (chance(30)) file += "#TYPENULL.*=any\r\n";
    }
    // A second #NULLWRAP line, with or without "%", takes the place of the first.
    std::string nullWrap = chance(10) ? pick({"Option<%>", "x"}) : "";
    // nullWrap always holds the text of the last #NULLWRAP line written, or nothing. The reference
    // receives it as a separate argument, so the variable and the file have to agree.
    if (!nullWrap.empty()) file += "#NULLWRAP=" + nullWrap + "\r\n";
    if (chance(50)) {
      nullWrap = pick({"Optional[%]", "%?", "*%", "% | None", "x", "%%", "#%", "%#Q#"});
      file += "#NULLWRAP=" + nullWrap + "\r\n";
    }
    std::vector<std::string> body;
    for (int k = 1 + static_cast<int>(random() % 7); k > 0; --k) body.push_back(line());
    for (const std::string& l : body) file += l + "\r\n";

    TRunInputs inputs;
    for (int e = static_cast<int>(random() % 6); e > 0; --e)
      inputs.OutputFields.push_back(pick(names));
    for (int e = static_cast<int>(random() % 5); e > 0; --e)
      inputs.WhereFields.push_back(pick(names));
    // Facts for every entry, mostly; now and then for none or only some.
    for (auto [entries, list] : {std::pair{&inputs.OutputFields, &inputs.OutputFacts},
                                 std::pair{&inputs.WhereFields, &inputs.WhereFacts}}) {
      // One round in ten gives no facts and one in ten gives half, rounded down, so three entries
      // get one. The expansion must cope with entries that have no facts at their position.
      const int given = static_cast<int>(random() % 10);
      const std::size_t count = given == 0 ? 0 : given == 1 ? entries->size() / 2 : entries->size();
      for (std::size_t i = 0; i < count; ++i) list->push_back(facts());
    }
    inputs.DatabaseName = "DB1";
    inputs.TableName = pick({"T1", "order", "my_table", "###DATABASE#"});
    if (chance(25)) {
      inputs.SchemaName = "nc";
      // The bare name is taken before the schema is put in front, so "order" becomes the bare name
      // and "nc.order" the full one.
      inputs.BareTableName = inputs.TableName;
      inputs.TableName = "nc." + inputs.TableName;
    }

    const auto f = std::make_unique<TFormatRec>();
    ReadFormatText(file, "t.txt", *f);
    std::string source;
    // The shared scratch goes in here, while the reference below works without one, so anything
    // kept from an earlier round shows as a difference.
    ExpandFormat(*f, inputs, source, scratch);
    const std::string expected = reference::MakeSource(*f, inputs, nullWrap);
    if (source != expected) {
      // Within this block the name hides the lambda that draws facts, which is no longer needed
      // once a round has failed.
      std::string facts;
      for (const auto* list : {&inputs.OutputFacts, &inputs.WhereFacts}) {
        facts += "\n ";
        for (const TFieldFacts& x : *list) {
          facts += std::string(" {") + ClassName(x.Class) + " " + x.TypeName +
                   (x.Key ? " key" : "") + (x.AutoIncrement ? " auto" : "") +
                   (x.Nullable ? " null" : "") + (x.SizeText.empty() ? "" : " size") + "}";
        }
      }
      std::string fields;
      for (const auto* list : {&inputs.OutputFields, &inputs.WhereFields}) {
        fields += "\n ";
        for (const std::string& x : *list) fields += " [" + x + "]";
      }
      FAIL() << "seed " << seed << ", round " << round << ":\n"
             << file << "fields:" << fields << "\nfacts:" << facts << "\ntable " << inputs.TableName
             << "\ngot:\n"
             << source << "\nexpected:\n"
             << expected;
    }
  }
}

// The placeholders of a line are found once only where no step can find its
// placeholder across a value put in before it; ordinary lines keep that.
TEST_F(MakeSourceTest, OnlyLinesThatCanJoinAcrossAValueGoStepByStep) {
  TFormatRec& f = FormatTable[0];
  f.TextQ = "'";
  f.Dummy = "0";
  f.FieldSep = ", ";
  f.WhereSep = "AND ";
  // The shape of the line decides, not the present values: "##F#####DUMMY##Q#" is true although
  // the dummy "0" would keep the runs apart. The order of steps counts too, and so does the
  // prefix: the line with WHERE between the runs can join on a where line, where the word is
  // removed, but not on a field line.
  const struct {
    const char* Line;
    bool StepByStep;
  } lines[] = {
      {"INSERT ###FIELD# ###TABLE#", false},
      {"##F    ###FIELD# = ###DUMMY#", false},
      {"##F    \"###FIELD####C#\"", false},
      {"##WWHERE ###C####FIELD# = :###FIELD#", false},
      {"##W###Q####FIELD####Q#", false},
      {"##F###IN###Q#DEX#", false},  // joined only after the INDEX step
      {"##F#####DUMMY##Q#", true},
      {"##F#####FIELD##C#", true},
      {"##F#####FIELD####DUMMY##Q#", true},
      {"##W#####Q##C#", true},
      {"##F###DU###FIELD#MY#", true},
      {"##F###Q###FIELD##", true},
      {"##W#####DUMMY#WHERE#Q#", true},  // joins once WHERE is removed
      {"##F#####DUMMY#WHERE#Q#", false},
  };
  for (const auto& row : lines) {
    SCOPED_TRACE(row.Line);
    EXPECT_EQ(ExpandsStepByStep(f, row.Line), row.StepByStep);
  }
  // A "#" in a value of the format: every field and where line.
  f.Dummy = "#";
  // The line has no DUMMY of its own, so the setting alone is enough to decide.
  EXPECT_TRUE(ExpandsStepByStep(f, "##F    ###FIELD#"));
  EXPECT_FALSE(ExpandsStepByStep(f, "INSERT ###FIELD#"));
}

// Every field and where line of the shipped formats takes the fast way.
TEST_F(MakeSourceTest, ShippedFormatsExpandFromPlaceholdersFoundOnce) {
  const char* dir = std::getenv("SORVANE_SOURCE_DIR");
  // Must stop the test here, because building a std::string from a null pointer below is
  // undefined.
  ASSERT_NE(dir, nullptr) << "SORVANE_SOURCE_DIR is not set";
  const template_test::LoadResult loaded = template_test::Load(std::string(dir) + "/format/");
  ASSERT_TRUE(loaded.Messages.empty());
  ASSERT_GT(FormatCount, 0);
  // Counts the field and where lines met, so that the test cannot pass on a folder with hardly any
  // of them.
  int repeated = 0;
  for (int32_t p = 0; p < FormatCount; ++p) {
    const TFormatRec& f = FormatTable[p];
    for (int32_t k = 0; k < f.LineCount; ++k) {
      const std::string& line = f.Lines[k];
      // rfind with position 0 looks at the start of the line only, which makes it a prefix test.
      if (line.rfind("##F", 0) == 0 || line.rfind("##W", 0) == 0) ++repeated;
      EXPECT_FALSE(ExpandsStepByStep(f, line)) << f.Title << ": " << line;
    }
  }
  EXPECT_GT(repeated, 20);
}

// The expansions of a run share one scratch, which keeps what it worked out
// of the fields for the next expansion: with other fields, other languages
// or other name rules it gives what a scratch of its own gives, and rules of
// the same contents made apart count as the same.
TEST_F(MakeSourceTest, ASharedScratchGivesWhatAFreshOneGives) {
  // The three formats differ in quoting, escaping and language, and each round of steps runs all
  // of them, so the scratch has to change its rules from format to format and not just from step
  // to step.
  template_test::TempFolder folder;
  template_test::WriteBytes(folder / "1.txt",
                            CrLf({"#NAMEQUOTE=ON", "#LANGUAGE=JAVA", "UPDATE ###TABLE#",
                                  "##F###FIELD# ###PARAM# ###CAMEL#", "##W###FIELD# ###PASCAL#"}));
  template_test::WriteBytes(folder / "2.txt",
                            CrLf({"#NAMEQUOTE=ON", "#NAMEESCAPE=BACKSLASH", "#LANGUAGE=PYTHON",
                                  "##F###FIELD# ###PARAM#", "##W###FIELD# ###CAMEL#"}));
  template_test::WriteBytes(folder / "3.txt", CrLf({"##F###FIELD# ###PARAM#"}));
  template_test::Load(folder.Slash());
  ASSERT_EQ(FormatCount, 3);

  const TNameRules backquotes("`", TIdentifierCase::Lower, {"class", "Name"});
  // Holds the same words as the rules above in another order and case. Both objects must count as
  // equal, so whatever the scratch keeps for one has to be right for the other.
  const TNameRules sameAgain("`", TIdentifierCase::Lower, {"NAME", "CLASS"});
  const TNameRules upper("[", TIdentifierCase::Upper, {});
  struct Step {
    Lines Output;
    Lines Where;
    // Points at rules that outlive the steps: the ones declared above, or the standard ones, which
    // are returned by reference.
    const TNameRules* Names;
  };
  // Neighbouring steps mostly change one thing. The first four keep the fields and change the
  // rules, the fifth drops an output field, the sixth changes the where fields alone. The last
  // brings names with quotes and a backslash, which need escaping, and has no where fields.
  const Step steps[] = {
      {{" id", "*Name", " class", " order no"}, {" id"}, &StandardNameRules()},
      {{" id", "*Name", " class", " order no"}, {" id"}, &backquotes},
      {{" id", "*Name", " class", " order no"}, {" id"}, &sameAgain},
      {{" id", "*Name", " class", " order no"}, {" id"}, &upper},
      {{" id", "*Name", " class"}, {" id"}, &upper},
      {{" id", "*Name", " class"}, {" class", " id"}, &upper},
      {{" \"q\"", " a\\b"}, {}, &backquotes},
  };
  TExpansionScratch scratch;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    // The inputs are a new object in each step, perhaps at the same address as the last, so the
    // scratch has to go by their contents and not by where they are.
    TRunInputs inputs;
    inputs.OutputFields = steps[i].Output;
    inputs.WhereFields = steps[i].Where;
    inputs.TableName = "order";
    inputs.Names = *steps[i].Names;
    for (int32_t k = 0; k < FormatCount; ++k) {
      SCOPED_TRACE(testing::Message() << "step " << i << ", format " << k);
      std::string shared;
      std::string fresh;
      MakeSource(inputs, k, shared, scratch);
      // The call without a scratch is the yardstick, since it can carry nothing over from earlier
      // steps.
      MakeSource(inputs, k, fresh);
      EXPECT_EQ(shared, fresh);
    }
  }
}

// Two runs of the same inputs give the same text, also with a reload of
// other templates between them.
TEST_F(MakeSourceTest, RunsAfterAReloadGiveTheTextsOfTheirTemplates) {
  template_test::TempFolder first;
  template_test::WriteBytes(first / "a.txt",
                            CrLf({"#NAMEQUOTE=ON", "#LANGUAGE=JAVA", "##F###FIELD# ###PARAM#"}));
  template_test::TempFolder second;
  template_test::WriteBytes(second / "a.txt", CrLf({"#NAMEQUOTE=ALWAYS", "##F###CAMEL#"}));
  TRunInputs inputs;
  inputs.OutputFields = {" id", " class", " order"};
  // Loads the folder anew on each call, replacing the formats of the other one, and the condition
  // that is always true selects every format.
  const auto run = [&](const template_test::TempFolder& Folder) {
    template_test::Load(Folder.Slash());
    return MakeRunText(inputs, FormatCount, [](int) { return true; });
  };
  const std::string once = run(first);
  // Quoting and language are separate rules: "order" is quoted as an SQL name but is no Java
  // keyword, while "class" is left bare as a name and gets the underscore as a Java parameter.
  EXPECT_EQ(once, CrLf({"id id", "class class_", "\"order\" order"}) + kClosing);
  EXPECT_EQ(run(first), once);
  // ###CAMEL# is not quoted even under ALWAYS, and with no language set "class" stays as it is.
  // The first folder's JAVA setting must therefore be gone.
  EXPECT_EQ(run(second), CrLf({"id", "class", "order"}) + kClosing);
  // Back to the first folder after the other one, which shows that nothing of the second load
  // stays behind.
  EXPECT_EQ(run(first), once);
}

}  // namespace
