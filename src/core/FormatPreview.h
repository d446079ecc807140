// SPDX-License-Identifier: Apache-2.0
// The preview of a template being edited: its expansion for the fields the
// table panel offers, as a generation run would write it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FieldFacts.h"
#include "NameQuoting.h"
#include "UnitMkSql.h"

// What a generation run would expand a format for: the entries and facts of
// the output and where fields, the names and the connection's name rules.
struct TRunInputs {
  std::vector<std::string> OutputFields;
  std::vector<std::string> WhereFields;
  std::vector<TFieldFacts> OutputFacts;
  std::vector<TFieldFacts> WhereFacts;
  std::string DatabaseName;
  std::string TableName;
  TNameRules Names = StandardNameRules();
};

// The small table a preview shows while no table is chosen: "example" with
// a key "id" (integer), "name" (varchar(40), NOT NULL), "price"
// (numeric(9,2)), "ordered" (date) and "note" (varchar(200), nullable); every
// field is an output field, the key the where field.
TRunInputs ExampleRunInputs();

// Expands a template's text, read as the loader reads a saved file, for
// Inputs. Keeps the record and the text between calls.
class TFormatPreview {
public:
  TFormatPreview();
  ~TFormatPreview();
  TFormatPreview(const TFormatPreview&) = delete;
  TFormatPreview& operator=(const TFormatPreview&) = delete;

  // The text a generation run would write for TemplateText saved as
  // FileName.
  const std::string& Expand(std::string_view TemplateText, const std::string& FileName,
                            const TRunInputs& Inputs);

private:
  std::string FText;
  std::unique_ptr<TFormatRec> FRecord;
  std::string FResult;
};
