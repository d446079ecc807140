// SPDX-License-Identifier: Apache-2.0
#include "FieldCatalogue.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "ConnectionProfile.h"
#include "Localized.h"

// A const array at namespace scope is private to its source file unless declared extern before;
// the header's declarations do that here.
const char kFlagOn[] = "出力";
const char kFlagOff[] = "-";

namespace {

// A type label: the quote marker of the expansion ('*' quoted, ' ' not),
// which no language changes, then the type's name in the user's language.
std::string Label(char Marker, const char* Name) {
  return Marker + std::string(Name);
}

// The labels by field type, made at the first use.
const std::vector<std::string>& TypeLabels() {
  static const std::vector<std::string> labels = {
      Label(' ', Localized("（不明）")),              // ftUnknown
      Label('*', Localized("文字")),                  // ftString
      Label(' ', Localized("整数(Smallint)")),        // ftSmallint
      Label(' ', Localized("整数(int)")),             // ftInteger
      Label(' ', Localized("整数(word)")),            // ftWord
      Label(' ', Localized("数字")),                  // ftBoolean
      Label(' ', Localized("浮動小数点")),            // ftFloat
      Label(' ', Localized("金額")),                  // ftCurrency
      Label(' ', Localized("数字(EBCDIC)")),          // ftBCD
      Label('*', Localized("日付")),                  // ftDate
      Label('*', Localized("時刻")),                  // ftTime
      Label('*', Localized("日付時刻")),              // ftDateTime
      Label(' ', Localized("固定長バイト")),          // ftBytes
      Label(' ', Localized("可変長バイト")),          // ftVarBytes
      Label(' ', Localized("カウンタ(int)")),         // ftAutoInc
      Label(' ', Localized("バイナリオブジェクト")),  // ftBlob
      Label('*', Localized("メモ")),                  // ftMemo
      Label(' ', Localized("ビットマップ")),          // ftGraphic
      Label('*', Localized("書式付きメモ")),          // ftFmtMemo
      Label(' ', "OLE"),                              // ftParadoxOle
      Label(' ', "OLE"),                              // ftDBaseOle
      Label(' ', Localized("型付きバイナリ")),        // ftTypedBinary
      Label(' ', "TParam"),                           // ftCursor
      Label('*', Localized("固定長文字")),            // ftFixedChar
      Label('*', Localized("ワイド文字")),            // ftWideString
      Label(' ', Localized("整数(LargeInt)")),        // ftLargeint
      Label(' ', Localized("抽象データ")),            // ftADT
      Label(' ', Localized("配列項目")),              // ftArray
      Label(' ', Localized("参照項目")),              // ftReference
      Label(' ', Localized("データセット")),          // ftDataSet
      Label(' ', "BLOB"),                             // ftOraBlob
      Label(' ', "CLOB"),                             // ftOraClob
      Label(' ', Localized("未定義")),                // ftVariant
      Label(' ', "IUnknown"),                         // ftInterface
      Label(' ', "IDispatch"),                        // ftIDispatch
      Label(' ', "GUID"),                             // ftGuid
  };
  return labels;
}

// Unicode case folding makes "Id" equal "ID" and also matches letters outside ASCII, such as
// full-width "Ａ" and "ａ".
bool SameTextIgnoringCase(const std::string& A, const std::string& B) {
  const icu::UnicodeString a = icu::UnicodeString::fromUTF8(A);
  const icu::UnicodeString b = icu::UnicodeString::fromUTF8(B);
  return a.caseCompare(b, U_FOLD_CASE_DEFAULT) == 0;
}

// Closes the query when the lookup ends, also through an error.
class TQueryCloser {
public:
  // Holds a reference, so the query must outlive this object.
  explicit TQueryCloser(TADOQuery& Query) : FQuery(Query) {}
  ~TQueryCloser() { FQuery.Close(); }
  TQueryCloser(const TQueryCloser&) = delete;
  TQueryCloser& operator=(const TQueryCloser&) = delete;

private:
  TADOQuery& FQuery;
};

// The byte length of the UTF-8 character that begins at Text[At]; 1 for a
// byte that begins none, so that broken text still moves on.
std::size_t CharacterLength(const std::string& Text, std::size_t At) {
  // The lead byte tells the length: "表" begins with 0xE8 and gives 3. Continuation bytes (0x80 to
  // 0xBF) and bytes from 0xF8 up give 1.
  const auto lead = static_cast<unsigned char>(Text[At]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A character cut off by the end of the text counts as one byte, so no caller steps past the
  // end.
  if (At + length > Text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(Text[At + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The byte position after the first Count characters of Text.
std::size_t AfterCharacters(const std::string& Text, int Count) {
  // The position stops at the end of a short text, which keeps the substr calls in FieldEntry
  // within range.
  std::size_t at = 0;
  for (int k = 0; k < Count && at < Text.size(); ++k) at += CharacterLength(Text, at);
  return at;
}

}  // namespace

std::string TypeLabel(int DataType) {
  const std::vector<std::string>& labels = TypeLabels();
  if (DataType < ftUnknown || DataType > ftGuid) return labels[ftUnknown];
  return labels[static_cast<std::size_t>(DataType)];
}

std::string SizeText(int Size) {
  return Size == 0 ? " " : std::to_string(Size);
}

// Both results are two characters wide, as FieldEntry relies on when it cuts the mark off. FactsOf
// compares the result with "* ".
std::string KeyMark(const std::string& FieldName, const std::vector<std::string>& Keys) {
  for (const std::string& key : Keys) {
    if (SameTextIgnoringCase(key, FieldName)) return "* ";
  }
  return "  ";
}

std::vector<TFieldRow> MakeFieldRows(const std::vector<TField>& Fields,
                                     const std::vector<std::string>& Keys) {
  std::vector<TFieldRow> rows;
  rows.reserve(Fields.size());
  for (const TField& field : Fields) {
    TFieldRow row;
    // The output and where flags are not set here; each row starts with the defaults of TFieldRow,
    // output on and where off.
    row.Caption = KeyMark(field.FieldName, Keys) + field.FieldName;
    row.TypeLabel = TypeLabel(field.DataType);
    row.SizeText = SizeText(field.Size);
    rows.push_back(std::move(row));
  }
  return rows;
}

void LookUpPrimaryKeys(TADOQuery& Query, const std::string& TableName, int Kind,
                       std::vector<std::string>& Keys) {
  if (Kind != dkSqlServer) return;
  // Made before Open, so that the query is closed when opening it fails as well. The return above
  // comes first, so other kinds leave Query untouched.
  TQueryCloser closer(Query);
  Query.SetSQL("{call sp_pkeys(?)}");
  Query.SetParameters({TableName});
  Query.Open();
  // The column index counts from 0, so 3 is the column name in the result of sp_pkeys. Names are
  // appended: what Keys held before stays, and so do the names already read if a later row fails.
  for (; !Query.Eof(); Query.Next()) Keys.push_back(Query.FieldAsString(3));
}

std::string FieldEntry(const std::string& Caption, const std::string& TypeLabel) {
  // The caption "* ID" with the label "*文字" gives "*ID", and with " 整数(int)" it gives " ID". The
  // star of the entry comes from the type label; the key mark is dropped.
  const std::string marker =
      TypeLabel.empty() ? std::string(" ") : TypeLabel.substr(0, AfterCharacters(TypeLabel, 1));
  return marker + Caption.substr(AfterCharacters(Caption, 2));
}
