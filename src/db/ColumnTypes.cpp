// SPDX-License-Identifier: Apache-2.0
#include "ColumnTypes.h"

#include <climits>

#include "OdbcApi.h"

namespace db {

std::optional<int> AdoTypeOfColumn(int SqlType, bool Unsigned) {
  switch (SqlType) {
    case SQL_VARCHAR:
      return 200;
    case SQL_WVARCHAR:
      return 202;
    case SQL_LONGVARCHAR:
      return 201;
    case SQL_CHAR:
      return 129;
    case SQL_WCHAR:
      return 130;
    case SQL_WLONGVARCHAR:
      return 203;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return 131;
    case SQL_SMALLINT:
      return Unsigned ? 18 : 2;
    case SQL_INTEGER:
      return Unsigned ? 19 : 3;
    case SQL_TINYINT:
      return Unsigned ? 17 : 16;
    case SQL_BIGINT:
      return Unsigned ? 21 : 20;
    case SQL_REAL:
      return 4;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return 5;
    case SQL_BIT:
      return 11;
    case SQL_BINARY:
      return 128;
    case SQL_VARBINARY:
      return 204;
    case SQL_LONGVARBINARY:
      return 205;
    // The ODBC 2 codes of the date types come from drivers that still use them.
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return 133;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return 134;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return 135;
    case SQL_GUID:
      return 72;
    default:
      return std::nullopt;
  }
}

std::optional<TFieldType> FieldTypeOfAdo(int AdoType, bool AutoIncrement) {
  switch (AdoType) {
    case 2:
    case 16:
      return ftSmallint;
    case 3:
    case 10:
    case 19:
      return AutoIncrement ? ftAutoInc : ftInteger;
    case 4:
    case 5:
      return ftFloat;
    case 6:
    case 14:
    case 131:
    case 139:
      return ftBCD;
    case 7:
    case 64:
    case 135:
    case 137:
      return ftDateTime;
    case 8:
    case 130:
    case 202:
      return ftWideString;
    case 9:
      return ftIDispatch;
    case 11:
      return ftBoolean;
    case 12:
    case 138:
      return ftVariant;
    case 13:
      return ftInterface;
    case 17:
    case 18:
      return ftWord;
    case 20:
    case 21:
      return ftLargeint;
    case 72:
      return ftGuid;
    case 128:
      return ftBytes;
    case 129:
      return ftFixedChar;
    case 133:
      return ftDate;
    case 134:
      return ftTime;
    case 136:
      return ftDataSet;
    case 200:
      return ftString;
    case 201:
    case 203:
      return ftMemo;
    case 204:
      return ftVarBytes;
    case 205:
      return ftBlob;
    default:
      return std::nullopt;
  }
}

int FieldSizeOf(TFieldType Type, unsigned long long ColumnSize, int DecimalDigits) {
  switch (Type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftBytes:
    case ftVarBytes:
      return ColumnSize > static_cast<unsigned long long>(INT_MAX) ? INT_MAX
                                                                   : static_cast<int>(ColumnSize);
    case ftBCD:
      return DecimalDigits >= 128 || DecimalDigits < 0 ? 4 : DecimalDigits;
    case ftGuid:
      return 38;
    default:
      return 0;
  }
}

int DecimalDigitsOf(int SqlType, int DecimalDigits) {
  switch (SqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return DecimalDigits < 0 ? -1 : DecimalDigits;
    default:
      return -1;
  }
}

}  // namespace db
