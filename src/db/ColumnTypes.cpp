// SPDX-License-Identifier: Apache-2.0
#include "ColumnTypes.h"

#include <climits>
#include <string>
#include <vector>

#include "OdbcApi.h"

namespace db {

// Unsigned matters only for the four integer types. An unsigned SQL_SMALLINT gives 18, which
// FieldTypeOfAdo turns into ftWord, while the signed one gives 2 and ftSmallint.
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

// Accepts more codes than AdoTypeOfColumn produces, such as 6, 7 or 12. AutoIncrement is looked at
// only for 3, 10 and 19; an auto-increment SQL_BIGINT column arrives as 20 and stays ftLargeint.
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
      // Clamped before the cast, because drivers can report lengths beyond int for unbounded
      // columns: 4294967296 becomes INT_MAX instead of wrapping to 0.
      return ColumnSize > static_cast<unsigned long long>(INT_MAX) ? INT_MAX
                                                                   : static_cast<int>(ColumnSize);
    case ftBCD:
      // A scale from 0 to 127 is kept, so 2 stays 2; a negative scale or one of 128 and more falls
      // back to 4.
      return DecimalDigits >= 128 || DecimalDigits < 0 ? 4 : DecimalDigits;
    case ftGuid:
      return 38;
    default:
      return 0;
  }
}

// Zero and -1 differ: 0 is a real count, as for a DECIMAL without fraction, while -1 says that the
// type has no such digits or that the count was negative.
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

namespace db {

namespace {

// Types whose declaration takes a length: character and binary strings.
bool TakesLength(int SqlType) {
  switch (SqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_BINARY:
    case SQL_VARBINARY:
      return true;
    default:
      return false;
  }
}

bool IsExactNumeric(int SqlType) {
  return SqlType == SQL_DECIMAL || SqlType == SQL_NUMERIC;
}

std::string Upper(std::string Text) {
  for (char& c : Text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return Text;
}

bool Has(const std::string& Text, const char* Part) {
  return Text.find(Part) != std::string::npos;
}

// The name before any "(", without the blanks around it.
std::string NameOf(const std::string& Declared) {
  std::string name = Declared.substr(0, Declared.find('('));
  const std::size_t first = name.find_first_not_of(' ');
  const std::size_t last = name.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
}

// The numbers in the parentheses of a declaration: "numeric(12, 3)" gives 12 and 3.
std::vector<unsigned long long> NumbersOf(const std::string& Declared) {
  std::vector<unsigned long long> numbers;
  const std::size_t open = Declared.find('(');
  if (open == std::string::npos) return numbers;
  std::optional<unsigned long long> number;
  for (std::size_t at = open + 1; at < Declared.size() && Declared[at] != ')'; ++at) {
    const char c = Declared[at];
    if (c >= '0' && c <= '9') {
      number = number.value_or(0) * 10 + static_cast<unsigned long long>(c - '0');
    } else if (c == ',') {
      if (number) numbers.push_back(*number);
      number.reset();
    }
  }
  if (number) numbers.push_back(*number);
  return numbers;
}

std::string PrecisionText(unsigned long long Precision, long long Scale) {
  std::string text = std::to_string(Precision);
  if (Scale >= 0) text += "," + std::to_string(Scale);
  return text;
}

// Any other engine (SQL Server, MDBTools, Oracle): the driver's type name,
// cut at "(", the length of string types and the precision and scale of exact
// numerics; long types (text, memo, blobs) have none.
TDeclaredType Generic(const TColumnDeclaration& C) {
  TDeclaredType declared{NameOf(C.TypeName), std::string()};
  if (TakesLength(C.SqlType) && C.ColumnSize > 0) {
    declared.Size = std::to_string(C.ColumnSize);
  } else if (IsExactNumeric(C.SqlType) && C.ColumnSize > 0) {
    declared.Size = PrecisionText(C.ColumnSize, C.DecimalDigits);
  }
  return declared;
}

// PostgreSQL: the type is SQLColumns' TYPE_NAME, pg_type's typname ("int4",
// "bpchar", "_text" for an array of text, the enum's own name); the size is
// its column 25, pg_attribute's atttypmod as the driver gives it, which is
// negative for a type declared without one: n for varchar(n) and char(n) (the
// driver takes off the 4 that PostgreSQL adds), (p << 16) | s for
// numeric(p, s), n for bit(n) and varbit(n). The driver's own sizes are made
// up for such types (8190 for text, 255 for json, 28,6 for a plain numeric).
TDeclaredType Postgres(const TColumnDeclaration& C) {
  if (!C.TypeModifier) return Generic(C);
  TDeclaredType declared{C.TypeName, std::string()};
  if (!declared.Type.empty() && declared.Type.front() == '_') {
    declared.Type = declared.Type.substr(1) + "[]";
    return declared;
  }
  const long long mod = *C.TypeModifier;
  const std::string& type = C.TypeName;
  if ((type == "varchar" || type == "bpchar" || type == "bit" || type == "varbit") && mod >= 0) {
    declared.Size = std::to_string(mod);
  } else if (type == "numeric" && mod >= 0) {
    declared.Size =
        PrecisionText(static_cast<unsigned long long>((mod >> 16) & 0xffff), mod & 0xffff);
  }
  return declared;
}

// SQLite: SQLColumns' TYPE_NAME is the declared type as written
// ("varchar(40)", "numeric(12, 3)"); its name is the part before "(", its
// numbers the size where the type's affinity (the rules of SQLite's own
// docs, "Determination Of Column Affinity") makes them one: INT gives none,
// CHAR, CLOB and TEXT a length, BLOB, REAL, FLOA and DOUB none, and of the
// rest DEC and NUMERIC precision and scale, a binary type of the driver a
// length.
TDeclaredType Sqlite(const TColumnDeclaration& C) {
  TDeclaredType declared{NameOf(C.TypeName), std::string()};
  const std::vector<unsigned long long> numbers = NumbersOf(C.TypeName);
  if (numbers.empty()) return declared;
  const std::string type = Upper(declared.Type);
  if (Has(type, "INT")) return declared;
  if (Has(type, "CHAR") || Has(type, "CLOB") || Has(type, "TEXT")) {
    declared.Size = std::to_string(numbers[0]);
  } else if (Has(type, "BLOB") || Has(type, "REAL") || Has(type, "FLOA") || Has(type, "DOUB")) {
  } else if (Has(type, "DEC") || Has(type, "NUMERIC")) {
    declared.Size =
        PrecisionText(numbers[0], numbers.size() > 1 ? static_cast<long long>(numbers[1]) : -1);
  } else if (TakesLength(C.SqlType)) {
    declared.Size = std::to_string(numbers[0]);
  }
  return declared;
}

// MariaDB: the type is SQLColumns' TYPE_NAME (information_schema's DATA_TYPE
// in capitals, " UNSIGNED" after it); the size is SQLColumns' COLUMN_SIZE for
// string types, which is the declared length, and DECIMAL's precision with the
// result set's scale. BIT(n) gives n as the result set's size (the catalogue
// counts bytes). ENUM, SET, the TEXT and BLOB families, INET4, INET6 and UUID
// are declared without a length, whatever size the driver gives them; an
// integer's display width (int(11)) is no size.
TDeclaredType MariaDb(const TColumnDeclaration& C) {
  TDeclaredType declared{NameOf(C.TypeName), std::string()};
  const std::string type = Upper(declared.Type);
  if (type == "BIT") {
    declared.Size = std::to_string(C.DescribedSize > 0 ? C.DescribedSize : 1);
  } else if (type == "ENUM" || type == "SET" || Has(type, "TEXT") || Has(type, "BLOB") ||
             Has(type, "INET") || type == "UUID") {
  } else if (TakesLength(C.SqlType) && C.ColumnSize > 0) {
    declared.Size = std::to_string(C.ColumnSize);
  } else if (IsExactNumeric(C.SqlType) && C.ColumnSize > 0) {
    declared.Size = PrecisionText(C.ColumnSize, C.DecimalDigits);
  }
  return declared;
}

}  // namespace

TDeclaredType DeclaredTypeOf(const std::string& Dbms, const TColumnDeclaration& Column) {
  if (Dbms == "PostgreSQL") return Postgres(Column);
  if (Dbms == "SQLite") return Sqlite(Column);
  if (Dbms == "MariaDB" || Dbms == "MySQL") return MariaDb(Column);
  return Generic(Column);
}

}  // namespace db
