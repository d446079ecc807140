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
// table names and the name rules of the connection the names come from (the
// SQL standard's without one).
struct TRunInputs {
  std::vector<std::string> OutputFields;
  std::vector<std::string> WhereFields;
  std::vector<TFieldFacts> OutputFacts;
  std::vector<TFieldFacts> WhereFacts;
  std::string DatabaseName;
  std::string TableName;
  TNameRules Names = StandardNameRules();
};
