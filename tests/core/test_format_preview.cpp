// SPDX-License-Identifier: Apache-2.0
// The preview of a template being edited against the generation run of the
// same template saved and loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormatPreview.h"
#include "GenerationJob.h"
#include "TemplateTestSupport.h"
#include "UnitMkSql.h"

namespace {

// The run's text for the one format of a folder holding Bytes as Name.
std::string RunTextOfFile(const std::string& Name, const std::string& Bytes,
                          const TRunInputs& Inputs) {
  FormatCatalogue.Clear();
  template_test::TempFolder folder;
  template_test::WriteBytes(folder / Name, Bytes);
  template_test::Load(folder.Slash());
  EXPECT_EQ(FormatCount, 1);
  return MakeRunText(Inputs, FormatCount, [](int) { return true; });
}

std::string WithCrLf(const std::string& Text) {
  std::string out;
  for (char c : Text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(FormatPreview, GivesTheBytesOfTheRunOfTheSavedTemplate) {
  const TRunInputs example = ExampleRunInputs();
  const struct {
    const char* Name;
    std::string Text;
  } cases[] = {
      {"insert.txt",
       "#TITLE=t\n#AUTOQUO=ON\n#TEXTQ='\n#DUMMY=0\n#FIELDSEP=,\nINSERT INTO ###TABLE# (\n"
       "##F  ###FIELD#\n) VALUES (\n##F  ###SAMPLE#\n);\n"},
      {"update.txt",
       "#WHERESEP=AND\n#FIELDSEP=,\n#NAMEQUOTE=ON\n#TRIMEND=ON\nUPDATE ###TABLE# SET   \n"
       "##F  ###FIELD# = ###DUMMY#\n##WWHERE ###FIELD# = ###DUMMY#\n"},
      // No title: the file name is the title; no final line end.
      {"untitled.txt", "#LANGUAGE=JAVA\n#TYPE.*=Object\n##F###MAPTYPE# ###CAMEL#;"},
      {"empty.txt", ""},
      {"blocks.txt",
       "#AUTOQUO=OFF\n#FIELDSEP=,\n#NULLWRAP=%?\n#TYPE.*=String\nclass ###TABLEPASCAL# {\n"
       "##F[!KEY]{\n##[NULL]  // ###FIELD#\n  val ###CAMEL#: ###MAPTYPE####C#\n##}\n"
       "##F[KYE]###FIELD#\n##W[KEY FIRST]WHERE ###FIELD# = 1\n"},
  };
  TFormatPreview preview;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const bool crLf : {false, true}) {
      const std::string file = crLf ? WithCrLf(c.Text) : c.Text;
      EXPECT_EQ(preview.Expand(c.Text, c.Name, example), RunTextOfFile(c.Name, file, example));
    }
  }
  // A longer text, then a shorter one: no line of the first stays.
  std::string many = "#TITLE=x\n";
  for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + " ###TABLE#\n";
  preview.Expand(many, "many.txt", example);
  EXPECT_EQ(preview.Expand("one\n", "one.txt", example),
            RunTextOfFile("one.txt", "one\n", example));
  FormatCatalogue.Clear();
}

// The new forms of a template expand in the preview as in a run: a
// conditional line, a block with a line of its own condition, the table name
// cases and #NULLWRAP, for the example table.
TEST(FormatPreview, ShowsConditionsAndBlocksExpanded) {
  const std::string text =
      "#AUTOQUO=OFF\n#FIELDSEP=,\n#TRIMEND=ON\n#LANGUAGE=KOTLIN\n#NULLWRAP=%?\n"
      "#TYPE.INTEGER=Int\n#TYPE.*=String\n"
      "##F[DATE FIRST]import java.time.LocalDate\n"
      "data class ###TABLEPASCAL#(\n"
      "##F[KEY]  val ###CAMEL#: ###MAPTYPE#, // key\n"
      "##F[!KEY]{\n"
      "##[NULL]  // ###FIELD# may be NULL\n"
      "  val ###CAMEL#: ###MAPTYPE####C#\n"
      "##}\n"
      ")\n"
      "##W[!KEY]never\n";
  TFormatPreview preview;
  EXPECT_EQ(preview.Expand(text, "kotlin.txt", ExampleRunInputs()),
            "import java.time.LocalDate\r\n"
            "data class Example(\r\n"
            "  val id: Int, // key\r\n"
            "  val name: String,\r\n"
            "  // price may be NULL\r\n"
            "  val price: String?,\r\n"
            "  // ordered may be NULL\r\n"
            "  val ordered: String?,\r\n"
            "  // note may be NULL\r\n"
            "  val note: String?\r\n"
            ")\r\n" +
                std::string(58, '-') + "\r\n");
  FormatCatalogue.Clear();
}

// A preview expands into a work record of its own: the run's work record,
// and the loaded formats, stay as the last run left them.
TEST(FormatPreview, LeavesTheFormatTableAndItsWorkRecordAsTheyAre) {
  FormatCatalogue.Clear();
  template_test::TempFolder folder;
  template_test::WriteBytes(folder / "a.txt", "#TITLE=a\r\nSELECT ###TABLE#\r\n##F###FIELD#\r\n");
  template_test::Load(folder.Slash());
  std::string source;
  MakeSource({" ONE", " TWO"}, {}, "", "T", 0, source);
  const TFormatRec& work = FormatTable[256];
  ASSERT_EQ(work.LineCount, 2);
  const std::vector<std::string> before = template_test::BodyOf(work);

  TFormatPreview preview;
  std::string many;
  for (int i = 0; i < 5; ++i) many += "##F" + std::to_string(i) + " ###FIELD#\n";
  EXPECT_FALSE(preview.Expand(many, "many.txt", ExampleRunInputs()).empty());
  EXPECT_EQ(work.LineCount, 2);
  EXPECT_EQ(template_test::BodyOf(work), before);
  EXPECT_EQ(work.Lines[2], "");
  EXPECT_EQ(template_test::BodyOf(FormatTable[0]),
            (std::vector<std::string>{"SELECT ###TABLE#", "##F###FIELD#"}));
  FormatCatalogue.Clear();
}

TEST(FormatPreview, TheExampleTableHasAKeyTextNumberDateAndNullable) {
  const TRunInputs example = ExampleRunInputs();
  EXPECT_EQ(example.TableName, "example");
  EXPECT_EQ(example.OutputFields,
            (std::vector<std::string>{" id", "*name", " price", "*ordered", "*note"}));
  EXPECT_EQ(example.WhereFields, std::vector<std::string>{" id"});
  ASSERT_EQ(example.OutputFacts.size(), 5u);
  EXPECT_TRUE(example.OutputFacts[0].Key);
  EXPECT_FALSE(example.OutputFacts[1].Nullable);
  EXPECT_EQ(example.OutputFacts[2].SizeText, "9,2");
  EXPECT_EQ(example.OutputFacts[3].Class, TFieldClass::Date);
  EXPECT_TRUE(example.OutputFacts[4].Nullable);
}

}  // namespace
