// SPDX-License-Identifier: Apache-2.0
// The table object: opens one table of the connection read-only to read its
// field structure.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ADOConnection.h"
#include "ADODataSet.h"
#include "FieldType.h"

// Whether a column takes NULL, as the driver tells.
enum class TNullable { Unknown = 0, No, Yes };

struct TField {
  std::string FieldName;  // as the database reports it
  TFieldType DataType = ftUnknown;
  int Size = 0;
  int AdoType = 0;  // the ADO column type code the type came from
  // What else the driver says of the column, for templates that write types:
  // from the result set, or the driver's catalogue where that is the better
  // source (ADOTable.cpp says which, per driver).
  std::string TypeName;                     // the type as the database names it ("varchar", "int4")
  int SqlType = 0;                          // the ODBC SQL type, the one AdoType came from
  unsigned long long ColumnSize = 0;        // characters, bytes or digits, as the type has them
  int DecimalDigits = -1;                   // scale or fractional digits; -1 when the type has none
  TNullable Nullable = TNullable::Unknown;  // Unknown when the driver cannot tell (MDBTools)
  bool AutoIncrement = false;               // false also when the driver cannot tell (MDBTools)
  std::string FirstValue;  // of an enum type, its first value; empty for other types
  // The type as the table declares it, for the facts of templates (see
  // db::DeclaredTypeOf): its name without size or precision, and its size
  // ("80", "10,2"), empty where the declaration has none.
  std::string DeclaredType;
  std::string DeclaredSize;
};

// One row of the driver's column catalogue (SQLColumns).
struct TCatalogueColumn {
  std::string Catalog;
  std::string Schema;
  std::string Table;
  std::string Name;
  std::optional<std::string> TypeName;
  std::optional<unsigned long long> ColumnSize;
  std::optional<unsigned long long> Nullable;
  std::optional<long long> TypeModifier;  // PostgreSQL's atttypmod (its driver's column 25)
  // Read on PostgreSQL only, whose driver describes a result column from
  // these very rows: DATA_TYPE, DECIMAL_DIGITS, the type's oid (the driver's
  // column 20, a domain's base type) and AUTO_INCREMENT (its column 21).
  std::optional<long long> DataType;
  std::optional<long long> DecimalDigits;
  std::optional<unsigned long long> TypeOid;
  std::optional<unsigned long long> AutoIncrement;
};

// The first label of each enum type of a PostgreSQL database, kept once read.
struct TEnumLabels {
  bool Read = false;
  std::vector<std::pair<std::string, std::string>> Labels;  // type name, first label
};

// What a run over many tables reads at once instead of table by table: the
// column catalogue of every table in one call, the structure of many tables
// in one round trip, the enum labels once. Each table takes from it exactly
// what its own calls would give. A copy shares the catalogue rows and has
// structures and labels of its own, for a reader on another connection.
class TRunCatalogue {
public:
  // Reads the catalogue; when the driver has none or refuses, Read() stays
  // false and each table asks for its own rows.
  void ReadAll(TADOConnection& Connection);
  bool Read() const { return FRead; }
  // The rows of the tables named Table in any letter case.
  const std::vector<TCatalogueColumn>& RowsNamed(const std::string& Table) const;

  // Reads the fields of Tables with one statement each in one round trip,
  // where the driver gives every result the facts it gives alone
  // (PostgreSQL's), and only once the catalogue is read. Structures read
  // before and not taken are dropped. When the driver refuses any of them,
  // none is kept: each table then reads its own and meets its own error.
  void ReadStructures(TADOConnection& Connection, const std::vector<std::string>& Tables);
  // The fields read for Table, once; nothing when they were not read.
  std::optional<std::vector<TField>> TakeStructure(const std::string& Table);

  TEnumLabels& EnumLabels() { return FEnumLabels; }
  // The schema a bare table name is looked up in first (PostgreSQL's
  // current_schema()), read with the catalogue; empty when unknown.
  const std::string& FirstSchema() const { return FFirstSchema; }

  // Reads the primary keys of every table in one catalogue query where the
  // engine has one of its own (PostgreSQL's pg_index), instead of the
  // driver's primary-key call for each table, which costs PostgreSQL's
  // driver a millisecond a table. Elsewhere, or when the query is refused,
  // nothing is read and each table asks the driver's call.
  void ReadKeys(TADOConnection& Connection);
  // The key columns of Table (a listed name: "schema.table" or the bare name
  // of a table on the search path) in key order, none for a table without a
  // primary key; nullptr when the keys were not read.
  const std::vector<std::string>* KeysOf(const TADOConnection& Connection,
                                         const std::string& Table) const;

private:
  using TRows = std::map<std::string, std::vector<TCatalogueColumn>>;  // by upper-case table name
  // By schema and table; a table on the search path also by "" and table.
  using TKeys = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;
  bool FKeysRead = false;
  TKeys FKeys;
  bool FRead = false;
  std::shared_ptr<const TRows> FRows;
  std::string FFirstSchema;
  std::map<std::string, std::vector<TField>> FStructures;  // by exact table name
  TEnumLabels FEnumLabels;
};

class TADOTable : public TADODataSet {
public:
  explicit TADOTable(TADOConnection& Connection) : TADODataSet(Connection) {}

  const std::string& TableName() const { return FTableName; }
  void SetTableName(const std::string& Name) { FTableName = Name; }

  // Reads the fields of the table. The name reaches the database only as a
  // quoted identifier; no row is fetched, and the driver is asked for five at
  // most. A column of a type that makes
  // no field is left out. Throws when the connection is closed or the
  // database refuses the name; the table stays closed then.
  void Open();
  void Close() noexcept override;

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  const TField& Fields(int Index) const { return FFields.at(static_cast<std::size_t>(Index)); }
  const std::vector<TField>& FieldList() const { return FFields; }

  // Takes the structure, the catalogue rows and the enum labels from
  // Catalogue (read beforehand, kept by the caller) where it has them,
  // instead of asking the driver; null asks the driver each time.
  void SetCatalogue(TRunCatalogue* Catalogue) { FCatalogue = Catalogue; }
  const TRunCatalogue* Catalogue() const { return FCatalogue; }

  // On PostgreSQL the fields come from the table's catalogue rows, which its
  // driver describes the result set from, instead of the structure query's
  // result set, whose description costs the driver a search of those rows
  // for every column. On makes Open describe the result set as elsewhere
  // (to compare the two).
  void SetDescribeResultSet(bool On) { FDescribeResultSet = On; }
  // Whether the open table's fields came from the catalogue rows alone.
  bool FieldsFromCatalogueRows() const { return FFromRows; }

private:
  TRunCatalogue* FCatalogue = nullptr;
  bool FDescribeResultSet = false;
  bool FFromRows = false;
  std::string FTableName;
  std::vector<TField> FFields;
};

// The SQL that reads the structure of Table: the name in Quote characters
// with each Quote inside doubled, and " WHERE 1=0" when RowFilter is on.
// Without a quote character only a plain name (letters, digits, "_", not
// beginning with a digit) is accepted; anything else throws EDatabaseError.
std::string StructureQuery(const std::string& Table, const std::string& Quote,
                           bool RowFilter = true);
