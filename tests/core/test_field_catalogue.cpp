// SPDX-License-Identifier: Apache-2.0
// From a field's type to its type label and size text, and from the fields of
// a table to its field rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FieldCatalogue.h"

namespace {

TEST(FieldCatalogue, TypeLabelOfEachFieldType) {
  // A label's position is the numeric value of its field type, so the order here must follow the
  // enumeration; an entry moved or left out shifts the labels after it. The first character
  // belongs to the label: '*' for the types in the list below, a blank for the others.
  const char* const labels[] = {
      " （不明）",     "*文字",           " 整数(Smallint)", " 整数(int)",
      " 整数(word)",   " 数字",           " 浮動小数点",     " 金額",
      " 数字(EBCDIC)", "*日付",           "*時刻",           "*日付時刻",
      " 固定長バイト", " 可変長バイト",   " カウンタ(int)",  " バイナリオブジェクト",
      "*メモ",         " ビットマップ",   "*書式付きメモ",   " OLE",
      " OLE",          " 型付きバイナリ", " TParam",         "*固定長文字",
      "*ワイド文字",   " 整数(LargeInt)", " 抽象データ",     " 配列項目",
      " 参照項目",     " データセット",   " BLOB",           " CLOB",
      " 未定義",       " IUnknown",       " IDispatch",      " GUID",
  };
  // The loop below indexes the labels up to ftGuid, so a shorter table must stop the test here
  // rather than be read past its end.
  ASSERT_EQ(sizeof(labels) / sizeof(labels[0]), static_cast<std::size_t>(ftGuid) + 1);
  const std::vector<TFieldType> quoted = {ftString, ftDate,    ftTime,      ftDateTime,
                                          ftMemo,   ftFmtMemo, ftFixedChar, ftWideString};
  for (int type = ftUnknown; type <= ftGuid; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(TypeLabel(type), labels[type]);
    const bool isQuoted =
        std::find(quoted.begin(), quoted.end(), static_cast<TFieldType>(type)) != quoted.end();
    // The mark is checked against a list kept apart from the labels, so a wrong '*' entered both
    // in the labels and in the tested function still fails.
    EXPECT_EQ(TypeLabel(type)[0], isQuoted ? '*' : ' ');
  }
  // 36 is the first number after ftGuid, which is 35; numbers outside the enumeration share the
  // label of ftUnknown.
  for (int other : {-1, 36, 1000}) EXPECT_EQ(TypeLabel(other), " （不明）");
}

TEST(FieldCatalogue, SizeTextAndKeyMark) {
  EXPECT_EQ(SizeText(0), " ");
  EXPECT_EQ(SizeText(50), "50");
  EXPECT_EQ(SizeText(38), "38");
  EXPECT_EQ(SizeText(2147483647), "2147483647");

  // The third key starts with É in UTF-8, bytes C3 89, while the small letter is C3 A9, so folding
  // ASCII letters alone would miss that match.
  const std::vector<std::string> keys = {"order_no", "LINE_NO", "\xC3\x89TAT"};
  EXPECT_EQ(KeyMark("order_no", keys), "* ");
  EXPECT_EQ(KeyMark("line_no", keys), "* ");
  EXPECT_EQ(KeyMark("Order_No", keys), "* ");
  EXPECT_EQ(KeyMark("\xC3\xA9tat", keys), "* ");  // letter case beyond ASCII
  EXPECT_EQ(KeyMark("order", keys), "  ");
  EXPECT_EQ(KeyMark("order_no ", keys), "  ");
  // A field that is no key gets two blanks, the same width as "* ", so the names in the captions
  // start at one column.
  EXPECT_EQ(KeyMark("x", {}), "  ");
}

TEST(FieldCatalogue, MakesOneRowPerField) {
  auto field = [](const char* Name, TFieldType Type, int Size, int Ado) {
    TField f;
    f.FieldName = Name;
    f.DataType = Type;
    f.Size = Size;
    f.AdoType = Ado;
    return f;
  };
  const std::vector<TField> fields = {
      field("CODE", ftString, 50, 200),
      field("no", ftInteger, 0, 3),
      field("Price", ftBCD, 2, 131),
      field("id", ftGuid, 38, 72),
  };
  const std::vector<TFieldRow> rows = MakeFieldRows(fields, {"code", "NO"});
  ASSERT_EQ(rows.size(), 4u);
  // A caption is the two-character key mark and then the name as the field spells it, not as the
  // key list does: the key "NO" marks "no".
  const char* expected[][3] = {{"* CODE", "*文字", "50"},
                               {"* no", " 整数(int)", " "},
                               {"  Price", " 数字(EBCDIC)", "2"},
                               {"  id", " GUID", "38"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].Caption, expected[i][0]);
    EXPECT_EQ(rows[i].TypeLabel, expected[i][1]);
    EXPECT_EQ(rows[i].SizeText, expected[i][2]);
    EXPECT_EQ(rows[i].OutputFlag, "出力");
    EXPECT_EQ(rows[i].WhereFlag, "-");
  }
  EXPECT_TRUE(MakeFieldRows({}, {"a"}).empty());
}

}  // namespace
