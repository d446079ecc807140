// SPDX-License-Identifier: Apache-2.0
// How a result column's ODBC description becomes a field: first the ADO column
// type code that an ODBC provider reports for it, then the field type and size.
#pragma once

#include <optional>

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

}  // namespace db
