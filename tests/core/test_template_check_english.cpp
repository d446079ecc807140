// SPDX-License-Identifier: Apache-2.0
// The core's texts in English, as a user outside a Japanese locale reads
// them (this test runs in an English locale): whole sentences of the
// template check with their parts where English puts them, the connection's
// status texts and the field type labels with their quote markers kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConnectionProfile.h"
#include "FieldCatalogue.h"
#include "TemplateCheck.h"
#include "UserLanguage.h"

namespace {

// The problems of Text, as "line: text".
std::vector<std::string> Problems(const std::string& Text) {
  TTemplateCheckInput input;
  input.Text = Text;
  std::vector<std::string> out;
  for (const TTemplateProblem& p : CheckTemplate(input)) {
    out.push_back(std::to_string(p.Line) + ": " + p.Text);
  }
  return out;
}

TEST(EnglishTexts, TheTestRunsInEnglish) {
  ASSERT_EQ(platform::UserLanguage(), platform::TLanguage::English);
}

TEST(EnglishTexts, TemplateCheckProblemsAreWholeEnglishSentences) {
  const struct {
    const char* Name;
    std::string Text;
    std::vector<std::string> Problems;
  } cases[] = {
      {"settings",
       "#TITEL=x\n#AUTOQUO=YES\n#autoquo=on\n#TRIMEND=\n#LANGUAGE=PERL\n#TYPE. INTEGER=x\n"
       "##F###FIELD#",
       {"1: There is no setting \"#TITEL\". This line is ignored.",
        "2: #AUTOQUO does not take the value \"YES\" (ON or OFF). It works as OFF.",
        "3: #AUTOQUO does not take the value \"on\": write it in capitals, ON. It works as OFF.",
        "4: #TRIMEND has no value (ON or OFF). It works as OFF.",
        "5: #LANGUAGE does not take the value \"PERL\" (CPP, JAVA, PYTHON, CSHARP, GO, "
        "TYPESCRIPT, KOTLIN or RUST). It works as if no language were set.",
        "6: The name \" INTEGER\" after #TYPE. starts with a blank, so it matches no class or "
        "type."}},
      {"a condition word that is none, a block not closed",
       "##F[KYE]###FIELD#\n##F{\n###FIELD#\n##W###FIELD#",
       {"1: There is no condition word \"KYE\" (KEY, AUTO, NULL, SIZE, ALL, FIRST, LAST, or a "
        "class such as TEXT). \"[KYE]\" is not a condition and is output as it stands.",
        "2: This ##F block has no ##} to close it. The block ends before the ##W line at line 4."}},
      {"repeated lines without a placeholder",
       "#WHERESEP=AND\n##F----\n##W[KEY]x\n",
       {"2: This ##F line has no placeholder such as ###FIELD#. The same line is repeated once "
        "for each output field.",
        "3: This ##W line has no placeholder such as ###FIELD#. The same line is repeated once "
        "for each WHERE field that meets the condition."}},
      {"a #NULLWRAP without %",
       "#NULLWRAP=Optional\n##F###MAPTYPE#",
       {"1: The #NULLWRAP value \"Optional\" has no % (write % where the type goes, as in "
        "Optional[%]). This value wraps no type."}},
      {"a placeholder that is none",
       "x ###FEILD# y",
       {"1: \"###FEILD#\" is not a placeholder. It is output as it stands."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Problems(c.Text), c.Problems);
  }
}

TEST(EnglishTexts, ConnectionStatusAndTypeLabels) {
  EXPECT_EQ(ConnectedStatusText("", "shop"), "Connected  shop");
  EXPECT_EQ(ConnectedStatusText("db1", "shop"), "Connected  db1@shop");
  EXPECT_EQ(TableCountText(5), "Tables: 5");
  // The first character stays the quote marker of the expansion.
  EXPECT_EQ(TypeLabel(ftString), "*String");
  EXPECT_EQ(TypeLabel(ftInteger), " Integer (int)");
  EXPECT_EQ(TypeLabel(ftDateTime), "*Date and time");
  EXPECT_EQ(TypeLabel(ftGuid), " GUID");
  EXPECT_EQ(TypeLabel(1000), " (unknown)");
  EXPECT_EQ(FieldEntry("* id", TypeLabel(ftString)), "*id");
  EXPECT_EQ(FieldEntry("  n", TypeLabel(ftInteger)), " n");
  // The flag of a row is data, the same in every language.
  EXPECT_STREQ(kFlagOn, "出力");
}

}  // namespace
