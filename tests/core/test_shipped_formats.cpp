// SPDX-License-Identifier: Apache-2.0
// The templates shipped in format/: how they are written, and the whole text
// each gives for a sample table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FieldFacts.h"
#include "NameCollation.h"
#include "NameQuoting.h"
#include "TemplateTestSupport.h"
#include "TextEncoding.h"
#include "UnitFile.h"
#include "UnitMkSql.h"

namespace {

using template_test::ReadBytes;
using Names = std::vector<std::string>;

using template_test::SourceDir;

Names SortedTemplates(const std::string& Folder) {
  Names names;
  ListFiles(Folder + "*.txt", &names);
  platform::SortNames(names);
  return names;
}

// Lines of a file cut at CR LF; the file must end in CR LF.
Names CrLfLines(const std::string& Bytes) {
  Names lines;
  std::string::size_type from = 0;
  for (;;) {
    const std::string::size_type end = Bytes.find("\r\n", from);
    if (end == std::string::npos) break;
    lines.push_back(Bytes.substr(from, end - from));
    from = end + 2;
  }
  EXPECT_EQ(from, Bytes.size()) << "the file does not end in CR LF";
  return lines;
}

bool IsComment(const std::string& Line) {
  return Line.size() >= 2 && Line[0] == '#' && Line[1] != '#' &&
         Line.find('=') == std::string::npos;
}

class ShippedFormats : public ::testing::Test {
protected:
  void SetUp() override { FormatCatalogue.Clear(); }
  void TearDown() override { FormatCatalogue.Clear(); }
  const std::string formats_ = SourceDir() + "/format/";
  const std::string expected_ = SourceDir() + "/tests/core/expected/formats/";
};

TEST_F(ShippedFormats, AreWrittenAsTheReaderNeedsThem) {
  const Names names = SortedTemplates(formats_);
  ASSERT_GE(names.size(), 12u);
  // Each syntax element a body uses must be taught by the file's comments.
  const Names syntax = {"##F",    "##W",    "###FIELD#", "###DUMMY#",    "###INDEX#",
                        "###Q#",  "###C#",  "###TABLE#", "###DATABASE#", "#TITLE",
                        "#TEXTQ", "#DUMMY", "#AUTOQUO",  "#FIELDSEP",    "#WHERESEP"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadBytes(formats_ + name);
    EXPECT_TRUE(platform::IsValidUtf8(bytes));
    EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
    const Names lines = CrLfLines(bytes);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a lone CR or LF: " << line;
    }
    std::size_t comments = 0;
    while (comments < lines.size() && IsComment(lines[comments])) ++comments;
    EXPECT_GE(comments, 3u) << "the file starts with comment lines";
    std::string taught;
    std::string used;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      (i < comments ? taught : used) += lines[i] + "\n";
    }
    for (const std::string& element : syntax) {
      if (used.find(element) != std::string::npos) {
        EXPECT_NE(taught.find(element), std::string::npos) << element << " is not explained";
      }
    }
    // Some connections give no database name (a file DSN, a typed connection
    // string), so no body line joins it to another name with a dot.
    const std::string database = "###DATABASE#";
    for (std::size_t i = comments; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      for (std::size_t at = line.find(database); at != std::string::npos;
           at = line.find(database, at + 1)) {
        const std::size_t after = at + database.size();
        EXPECT_FALSE((at > 0 && line[at - 1] == '.') || (after < line.size() && line[after] == '.'))
            << line;
      }
    }
  }
}

TEST_F(ShippedFormats, LoadWithJapaneseTitles) {
  const Names names = SortedTemplates(formats_);
  const template_test::LoadResult result = template_test::Load(formats_);
  EXPECT_TRUE(result.Messages.empty());
  ASSERT_EQ(FormatCount, static_cast<int32_t>(names.size()));
  for (int32_t k = 0; k < FormatCount; ++k) {
    SCOPED_TRACE(names[k]);
    const std::string& title = FormatTable[k].Title;
    EXPECT_NE(title, names[k]) << "no #TITLE";
    bool japanese = false;
    for (char c : title) japanese = japanese || static_cast<unsigned char>(c) >= 0x80;
    EXPECT_TRUE(japanese) << title;
    EXPECT_GT(FormatTable[k].LineCount, 0);
  }
}

TEST_F(ShippedFormats, GiveTheExpectedTextForASampleTable) {
  const Names names = SortedTemplates(formats_);
  EXPECT_EQ(SortedTemplates(expected_), names) << "one expected text per shipped template";
  // The same templates as a Linux editor saves them: every CR LF turned into LF.
  template_test::TempFolder lfCopy;
  for (const std::string& name : names) {
    const std::string bytes = ReadBytes(formats_ + name);
    std::string lf;
    for (char c : bytes) {
      if (c != '\r') lf += c;
    }
    template_test::WriteBytes(lfCopy / name, lf);
  }
  const Names output = {"*CUST_CODE", "*CUST_NAME", " AGE", " POINTS"};
  const Names where = {"*CUST_CODE", " BRANCH_NO"};
  // What the driver would say of them, for the formats that write types and
  // samples; the others give the same text with or without.
  const auto facts = [](const char* Type, TFieldClass Class, const char* Size, bool Nullable,
                        bool Key, const char* Sample) {
    TFieldFacts f;
    f.TypeName = Type;
    f.Class = Class;
    f.SizeText = Size;
    f.Nullable = Nullable;
    f.Key = Key;
    f.Sample = Sample;
    return f;
  };
  const TFieldFacts code = facts("char", TFieldClass::Text, "8", false, true, "");
  const std::vector<TFieldFacts> outputFacts = {
      code, facts("varchar", TFieldClass::Text, "40", false, true, ""),
      facts("integer", TFieldClass::Integer, "", true, false, "0"),
      facts("numeric", TFieldClass::Decimal, "9,2", false, false, "0")};
  const std::vector<TFieldFacts> whereFacts = {
      code, facts("smallint", TFieldClass::Integer, "", false, false, "0")};
  for (const std::string& folder : {formats_, lfCopy.Slash()}) {
    SCOPED_TRACE(folder);
    FormatCatalogue.Clear();
    template_test::Load(folder);
    ASSERT_EQ(FormatCount, static_cast<int32_t>(names.size()));
    for (int32_t k = 0; k < FormatCount; ++k) {
      SCOPED_TRACE(names[k]);
      std::string source;
      MakeSource(output, where, "SALES", "CUSTOMER", k, source);
      std::string typed;
      TRunInputs inputs;
      inputs.OutputFields = output;
      inputs.WhereFields = where;
      inputs.OutputFacts = outputFacts;
      inputs.WhereFacts = whereFacts;
      inputs.DatabaseName = "SALES";
      inputs.TableName = "CUSTOMER";
      MakeSource(inputs, k, typed);
      EXPECT_EQ(typed, ReadBytes(expected_ + names[k]));
      // A format that uses none of the facts gives the same bytes without them.
      if (ReadBytes(formats_ + names[k]).find("#TYPE") == std::string::npos &&
          ReadBytes(formats_ + names[k]).find("###SAMPLE#") == std::string::npos) {
        EXPECT_EQ(source, typed);
      }
    }
  }
}

}  // namespace
