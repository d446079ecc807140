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
#include "RunInputs.h"
#include "UnitMkSql.h"

// The small table a preview shows while no table is chosen: "example" with
// a key "id" (integer), "name" (varchar(40), NOT NULL), "price"
// (numeric(9,2)), "ordered" (date) and "note" (varchar(200), nullable); every
// field is an output field, the key the where field.
TRunInputs ExampleRunInputs();

// Expands a template's text, read as the loader reads a saved file, for
// Inputs. Keeps the record, the text and a work record and scratch of its
// own between calls: a preview leaves the format table, its work record
// included, as it is.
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
  std::unique_ptr<TFormatRec> FWork;  // the expanded lines
  TExpansionScratch FScratch;
  std::string FResult;
};
