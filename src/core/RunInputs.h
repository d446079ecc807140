// SPDX-License-Identifier: Apache-2.0
// The inputs of a generation run: what every format of the run is expanded
// for.
#pragma once

#include <string>
#include <vector>

#include "FieldFacts.h"
#include "NameQuoting.h"

// What a generation run expands its formats for: the entries and facts of
// the output and where fields (the facts, when given, in the order of their
// lists; empty lists give the fact placeholders nothing), the database and
// table names (the table's schema and own name too) and the name rules of the connection the names
// come from (the SQL standard's without one).
struct TRunInputs {
  std::vector<std::string> OutputFields;
  std::vector<std::string> WhereFields;
  std::vector<TFieldFacts> OutputFacts;
  std::vector<TFieldFacts> WhereFacts;
  std::string DatabaseName;
  std::string TableName;  // as the table list shows it
  // Where the list shows "schema.table": the schema and the table's own name,
  // without quotes. An empty SchemaName: TableName is the table's own name.
  std::string SchemaName;
  std::string BareTableName;
  TNameRules Names = StandardNameRules();
};
