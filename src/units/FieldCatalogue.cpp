/*
 * Turns a table's fields into display rows of caption, type label and size, and fetches
 * primary-key column names on SQL Server. LookUpPrimaryKeys appends the names to a list, and
 * MakeFieldRows takes such a list to mark the captions. The start of the caption and of the type
 * label has a fixed layout, because FieldEntry later takes both apart by position.
 */
#include "FieldCatalogue.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "ConnectionProfile.h"

const char kFlagOn[] = "出力";
const char kFlagOff[] = "-";

namespace {

// Indexed by the field type's number, so the order must follow the enum. The first character is
// data, not padding: FieldEntry copies it in front of the field name, and the generator puts the
// template's quote text around the dummy of an entry that begins with "*".
const char* const kTypeLabels[] = {
    " （不明）",              // ftUnknown
    "*文字",                  // ftString
    " 整数(Smallint)",        // ftSmallint
    " 整数(int)",             // ftInteger
    " 整数(word)",            // ftWord
    " 数字",                  // ftBoolean
    " 浮動小数点",            // ftFloat
    " 金額",                  // ftCurrency
    " 数字(EBCDIC)",          // ftBCD
    "*日付",                  // ftDate
    "*時刻",                  // ftTime
    "*日付時刻",              // ftDateTime
    " 固定長バイト",          // ftBytes
    " 可変長バイト",          // ftVarBytes
    " カウンタ(int)",         // ftAutoInc
    " バイナリオブジェクト",  // ftBlob
    "*メモ",                  // ftMemo
    " ビットマップ",          // ftGraphic
    "*書式付きメモ",          // ftFmtMemo
    " OLE",                   // ftParadoxOle
    " OLE",                   // ftDBaseOle
    " 型付きバイナリ",        // ftTypedBinary
    " TParam",                // ftCursor
    "*固定長文字",            // ftFixedChar
    "*ワイド文字",            // ftWideString
    " 整数(LargeInt)",        // ftLargeint
    " 抽象データ",            // ftADT
    " 配列項目",              // ftArray
    " 参照項目",              // ftReference
    " データセット",          // ftDataSet
    " BLOB",                  // ftOraBlob
    " CLOB",                  // ftOraClob
    " 未定義",                // ftVariant
    " IUnknown",              // ftInterface
    " IDispatch",             // ftIDispatch
    " GUID",                  // ftGuid
};
static_assert(sizeof(kTypeLabels) / sizeof(kTypeLabels[0]) == ftGuid + 1,
              "one label per field type");

bool SameTextIgnoringCase(const std::string& A, const std::string& B) {
  const icu::UnicodeString a = icu::UnicodeString::fromUTF8(A);
  const icu::UnicodeString b = icu::UnicodeString::fromUTF8(B);
  // Unicode case folding, so "Id" matches "ID" and letters outside ASCII are folded too.
  return a.caseCompare(b, U_FOLD_CASE_DEFAULT) == 0;
}

// Closes the query when the lookup ends, also through an error.
class TQueryCloser {
public:
  explicit TQueryCloser(TADOQuery& Query) : FQuery(Query) {}
  ~TQueryCloser() { FQuery.Close(); }
  TQueryCloser(const TQueryCloser&) = delete;
  TQueryCloser& operator=(const TQueryCloser&) = delete;

private:
  TADOQuery& FQuery;
};

}  // namespace

std::string TypeLabel(int DataType) {
  // A number outside the enum gets the ftUnknown label instead of reading past the array.
  if (DataType < ftUnknown || DataType > ftGuid) return kTypeLabels[ftUnknown];
  return kTypeLabels[DataType];
}

std::string SizeText(int Size) {
  return Size == 0 ? " " : std::to_string(Size);
}

std::string KeyMark(const std::string& FieldName, const std::vector<std::string>& Keys) {
  for (const std::string& key : Keys) {
    // Both marks are two characters wide, since FieldEntry drops exactly two from the caption. The
    // key "id" turns the field "ID" into "* ID".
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
    row.Caption = KeyMark(field.FieldName, Keys) + field.FieldName;
    row.TypeLabel = TypeLabel(field.DataType);
    row.SizeText = SizeText(field.Size);
    rows.push_back(std::move(row));
  }
  return rows;
}

void LookUpPrimaryKeys(TADOQuery& Query, const std::string& TableName, int Kind,
                       std::vector<std::string>& Keys) {
  // Other kinds leave Keys as it was.
  if (Kind != dkSqlServer) return;
  TQueryCloser closer(Query);
  Query.SetSQL("{call sp_pkeys(?)}");
  Query.SetParameters({TableName});
  Query.Open();
  // COLUMN_NAME is the fourth column of the sp_pkeys result, index 3 counted from 0. Names are
  // appended, so what Keys already holds stays.
  for (; !Query.Eof(); Query.Next()) Keys.push_back(Query.FieldAsString(3));
}
