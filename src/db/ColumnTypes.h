// SPDX-License-Identifier: Apache-2.0
// How a result column's ODBC description becomes a field: first the ADO column
// type code that an ODBC provider reports for it, then the field type and size.
#pragma once

#include <optional>
#include <string>

#include "FieldType.h"

namespace db {

// The ADO column type code of an ODBC column type; nothing for a type that has none.
std::optional<int> AdoTypeOfColumn(int SqlType, bool Unsigned);

// The field type of an ADO column type code; nothing for a code that makes no
// field. Integer codes (3, 10, 19) of an auto-increment column give ftAutoInc.
std::optional<TFieldType> FieldTypeOfAdo(int AdoType, bool AutoIncrement);

// Size of a field: the declared length of text and byte types, the scale of
// ftBCD (4 for a scale of 128 or more), 38 for ftGuid, 0 otherwise.
int FieldSizeOf(TFieldType Type, unsigned long long ColumnSize, int DecimalDigits);

// The decimal digits that a column of an ODBC type has: DecimalDigits for the
// scale of an exact numeric type and the fractional-second digits of a time or
// timestamp type, -1 for every other type (and for a negative count).
int DecimalDigitsOf(int SqlType, int DecimalDigits);

// What a column's declaration says of its type, for the facts of templates.
struct TDeclaredType {
  std::string Type;  // without size or precision; a PostgreSQL array as "element[]"
  std::string Size;  // "80", "10,2"; empty for a type declared without one
};

// What the layer knows of a column when it works out the declared type.
struct TColumnDeclaration {
  std::string TypeName;                   // the catalogue's (SQLColumns) where it has one
  int SqlType = 0;                        // the result set's ODBC type
  unsigned long long ColumnSize = 0;      // the size the field keeps
  unsigned long long DescribedSize = 0;   // the result set's size (SQLDescribeCol)
  int DecimalDigits = -1;                 // scale of an exact numeric type
  std::optional<long long> TypeModifier;  // PostgreSQL's atttypmod, from its SQLColumns
};

// The declared type and size of Column on the engine the driver names Dbms
// (SQL_DBMS_NAME). ColumnTypes.cpp says where each comes from per engine.
TDeclaredType DeclaredTypeOf(const std::string& Dbms, const TColumnDeclaration& Column);

}  // namespace db
