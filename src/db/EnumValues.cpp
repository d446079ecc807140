// SPDX-License-Identifier: Apache-2.0
#include "EnumValues.h"

#include <sqlext.h>

#include <algorithm>

#include "ADOQuery.h"
#include "DatabaseError.h"
#include "StringRules.h"

namespace {

// PostgreSQL's driver reports an enum as varchar under the type's own name;
// these names are its own text types.
bool MayBePostgresEnum(const TField& Field) {
  if (Field.SqlType != SQL_VARCHAR && Field.SqlType != SQL_WVARCHAR) return false;
  // bool too: read as text, the driver's default, it comes as varchar.
  static const char* const kTextTypes[] = {"varchar", "text", "bpchar", "name", "char", "bool"};
  return std::none_of(std::begin(kTextTypes), std::end(kTextTypes),
                      [&](const char* Name) { return Field.TypeName == Name; });
}

// Each enum type of the database with its first value in sort order.
const char* const kPostgresFirstLabels =
    "SELECT t.typname, e.enumlabel FROM pg_catalog.pg_enum e "
    "JOIN pg_catalog.pg_type t ON t.oid = e.enumtypid "
    "WHERE e.enumsortorder = (SELECT min(f.enumsortorder) FROM pg_catalog.pg_enum f "
    "WHERE f.enumtypid = e.enumtypid) ORDER BY t.typname, t.typnamespace";

const char* const kMariaDbEnumColumns =
    "SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS "
    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND DATA_TYPE = 'enum'";

// Rows of two columns of Sql with Parameters; the first row of a name wins.
std::vector<std::pair<std::string, std::string>> Pairs(TADOConnection& Connection, const char* Sql,
                                                       std::vector<std::string> Parameters) {
  TADOQuery query(Connection);
  query.SetSQL(Sql);
  query.SetParameters(std::move(Parameters));
  query.Open();
  std::vector<std::pair<std::string, std::string>> rows;
  for (; !query.Eof(); query.Next())
    rows.emplace_back(query.FieldAsString(0), query.FieldAsString(1));
  return rows;
}

}  // namespace

std::string FirstValueOfEnumType(std::string_view ColumnType) {
  const std::string lead = platform::AsciiUppercase(std::string(ColumnType.substr(0, 6)));
  if (lead != "ENUM('") return std::string();
  std::string value;
  for (std::size_t at = 6; at < ColumnType.size(); ++at) {
    if (ColumnType[at] != '\'') {
      value += ColumnType[at];
    } else if (at + 1 < ColumnType.size() && ColumnType[at + 1] == '\'') {
      value += '\'';
      ++at;
    } else {
      return value;
    }
  }
  return std::string();  // no closing quote
}

void ReadFirstEnumValues(TADOConnection& Connection, const std::string& Table,
                         std::vector<TField>& Fields, TEnumLabels* Kept) {
  const std::string& dbms = Connection.DbmsName();
  const bool postgres = dbms == "PostgreSQL";
  const bool mariaDb = dbms == "MariaDB" || dbms == "MySQL";
  if (!postgres && !mariaDb) return;
  const bool mayHaveEnum = std::any_of(Fields.begin(), Fields.end(), [&](const TField& Field) {
    return postgres ? MayBePostgresEnum(Field) : platform::SameAsciiText(Field.TypeName, "ENUM");
  });
  if (!mayHaveEnum) return;
  try {
    if (postgres) {
      TEnumLabels read;
      TEnumLabels& source = Kept != nullptr ? *Kept : read;
      if (!source.Read) {
        source.Labels = Pairs(Connection, kPostgresFirstLabels, {});
        source.Read = true;
      }
      const auto& labels = source.Labels;
      for (TField& field : Fields) {
        if (!MayBePostgresEnum(field)) continue;
        const auto label = std::find_if(labels.begin(), labels.end(), [&](const auto& Row) {
          return Row.first == field.TypeName;
        });
        if (label != labels.end()) field.FirstValue = label->second;
      }
    } else {
      for (const auto& [column, type] : Pairs(Connection, kMariaDbEnumColumns, {Table})) {
        for (TField& field : Fields) {
          if (field.FieldName == column) field.FirstValue = FirstValueOfEnumType(type);
        }
      }
    }
  } catch (const EDatabaseError&) {
    // Without the catalogue an enum's sample is the template's dummy text.
  }
}
