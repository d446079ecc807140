// SPDX-License-Identifier: Apache-2.0
// The values of enum types, which no ODBC call reports: read from the engine's
// own catalogue, for sample values the engine takes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ADOConnection.h"
#include "ADOTable.h"

// Sets FirstValue of each field of Table whose type is an enum, on PostgreSQL
// (types made by CREATE TYPE ... AS ENUM, which the driver reports as
// varchar) and MariaDB or MySQL (ENUM columns). One query, only when the table
// has a field that may be one; other engines, and a catalogue that cannot be
// read, leave the fields as they are. PostgreSQL's labels are those of the
// whole database: with Kept they are read once and kept there.
void ReadFirstEnumValues(TADOConnection& Connection, const std::string& Table,
                         std::vector<TField>& Fields, TEnumLabels* Kept = nullptr);

// The first value of a MariaDB column type "enum('a','b''c')": its quotes
// undone ("a"); empty when the text is no enum.
std::string FirstValueOfEnumType(std::string_view ColumnType);
