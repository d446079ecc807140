// SPDX-License-Identifier: Apache-2.0
// What a template can know of a field beside its entry: its type as the
// database names it, its class, size, nullability, key and auto-increment,
// and its name in the cases code uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ADOTable.h"
#include "ParameterNames.h"

// The classes of field types that templates and samples tell apart.
enum class TFieldClass {
  Other = 0,
  Text,
  Integer,
  Decimal,
  Float,
  Boolean,
  Date,
  Time,
  Timestamp,
  Binary,
  // Types of the engine's own that a language binds as their own kind, not as
  // text, or the engine refuses the value: PostgreSQL's uuid, json and jsonb,
  // network addresses, xml, interval, money, bit strings, text search types,
  // pg_lsn, geometry, ranges, arrays and enums; MariaDB's INET4, INET6, UUID.
  Native
};

struct TFieldFacts {
  // As the table declares it, without size or precision ("varchar",
  // "numeric", "int4"); a PostgreSQL array as its element with "[]".
  std::string TypeName;
  TFieldClass Class = TFieldClass::Other;
  // The declared length of a string type ("40"), precision and scale of a
  // decimal declared with them ("12,3"); empty for every other type.
  std::string SizeText;
  bool Nullable = true;  // a driver that cannot tell counts as nullable
  bool Key = false;      // part of the table's primary key
  bool AutoIncrement = false;
  // A value the engine takes for the field in SQL, for "###SAMPLE#": empty
  // for text, whose sample is the template's own dummy text in its quotes.
  std::string Sample;
};

// The class's name in lower case: "text", "integer", "decimal", "float",
// "boolean", "date", "time", "timestamp", "binary", "native", "other".
const char* ClassName(TFieldClass Class);

// The facts of Field; Key when Keys (the table's primary key) holds its name.
// Dbms is the product the driver names (SQL_DBMS_NAME), for the class rules
// and the samples that each engine has of its own.
TFieldFacts FactsOf(const TField& Field, const std::vector<std::string>& Keys,
                    const std::string& Dbms = "");

// The sample of a field of Class, TypeName and Size on Dbms: "0" for
// numbers, FALSE, date, time and timestamp literals, binary in the engine's
// form, and for types of their own a value of theirs (uuid, json, network
// addresses, xml, interval, PostgreSQL's geometry, arrays, ranges, bit strings
// and text search, MariaDB's spatial types and SET); empty for text and for
// types without one. An enum's sample is its first value (FactsOf).
std::string SampleOf(TFieldClass Class, std::string_view TypeName, std::string_view Dbms,
                     unsigned long long Size = 0);

// The class of a column: from its ADO type code, and from its type name where
// the driver reports the code of another class (PostgreSQL's driver reports
// boolean as text). With Dbms, also the engine's own rules: Native for the
// types above (Enum: the column is of a PostgreSQL enum), and on SQLite
// Decimal for a declared type with DEC or NUMERIC in it and no other affinity.
TFieldClass ClassOf(int AdoType, std::string_view TypeName);
TFieldClass ClassOf(int AdoType, std::string_view TypeName, std::string_view Dbms, bool Enum);

// Name split into words at "_", "-", blanks, other characters that are no
// letter or digit, and case changes ("replyTo", "HTTPServer"), then joined:
// camelCase (the first word in lower case, the others capitalised) or
// PascalCase (every word capitalised). Letters without case (Japanese) stay.
// A name that would begin with a digit gets "_" in front, and a keyword of
// Language gets "_" after it.
std::string CamelCase(std::string_view Name, TCodeLanguage Language);
std::string PascalCase(std::string_view Name, TCodeLanguage Language);
