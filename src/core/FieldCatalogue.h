// SPDX-License-Identifier: Apache-2.0
// The field rows of the table panel (type labels, size texts, key marks, the
// primary-key lookup through the server's catalog procedure) and the field
// entries that the expansion takes from them.
#pragma once

#include <string>
#include <vector>

#include "ADOQuery.h"
#include "ADOTable.h"
#include "FieldType.h"

// Texts of the output and where flags, as the catalogue's rows hold them
// (data in every language: the window shows kFlagOn in its own language).
extern const char kFlagOn[];   // "出力"
extern const char kFlagOff[];  // "-"

// One row of the field list.
struct TFieldRow {
  std::string Caption;    // key mark ("* " or two blanks) and field name
  std::string TypeLabel;  // first character: "*" quoted, " " not quoted
  std::string SizeText;
  std::string OutputFlag = kFlagOn;
  std::string WhereFlag = kFlagOff;
};

// The type label of a field type, in the user's language after its first
// character (the quote marker); values outside the enumeration get the label
// of ftUnknown.
std::string TypeLabel(int DataType);

// The size in decimal, or " " for 0.
std::string SizeText(int Size);

// "* " when Keys holds FieldName, letter case ignored; two blanks otherwise.
std::string KeyMark(const std::string& FieldName, const std::vector<std::string>& Keys);

// One row per field, in order.
std::vector<TFieldRow> MakeFieldRows(const std::vector<TField>& Fields,
                                     const std::vector<std::string>& Keys);

// Adds the primary-key column names of TableName to Keys when Kind is the SQL
// Server kind (0): runs "{call sp_pkeys(?)}" through Query with the table name
// as the bound parameter and takes the fourth column of each row. Query is
// closed at the end, also when walking the rows fails. Other kinds add nothing.
void LookUpPrimaryKeys(TADOQuery& Query, const std::string& TableName, int Kind,
                       std::vector<std::string>& Keys);

// A field row's entry for the expansion: its quote marker (the first
// character of TypeLabel, a blank when it is empty) and its field name (the
// caption without its two-character key mark).
std::string FieldEntry(const std::string& Caption, const std::string& TypeLabel);
inline std::string FieldEntry(const TFieldRow& Row) {
  return FieldEntry(Row.Caption, Row.TypeLabel);
}
