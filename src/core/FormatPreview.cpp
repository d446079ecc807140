// SPDX-License-Identifier: Apache-2.0
#include "FormatPreview.h"

#include "GenerationSession.h"

namespace {

// Builds run inputs from a fixed sample table, and expands a template's text against inputs the
// caller hands over. The sample fields go through the same description and flag steps as a real
// table's fields. An expansion copies the text, parses it into a record of its own and expands
// that record through its own scratch.
TField ExampleField(const char* Name, TFieldType Type, int AdoType, const char* TypeName,
                    unsigned long long Size, int Digits, TNullable Nullable) {
  TField field;
  field.FieldName = Name;
  field.DataType = Type;
  field.AdoType = AdoType;
  field.Size = static_cast<int>(Size);
  field.TypeName = TypeName;
  field.ColumnSize = Size;
  field.DecimalDigits = Digits;
  field.Nullable = Nullable;
  return field;
}

}  // namespace

TRunInputs ExampleRunInputs() {
  const std::vector<TField> fields = {
      ExampleField("id", ftInteger, 3, "integer", 10, -1, TNullable::No),
      ExampleField("name", ftWideString, 202, "varchar", 40, -1, TNullable::No),
      ExampleField("price", ftBCD, 131, "numeric", 9, 2, TNullable::Yes),
      ExampleField("ordered", ftDate, 133, "date", 10, -1, TNullable::Yes),
      ExampleField("note", ftWideString, 202, "varchar", 200, -1, TNullable::Yes),
  };
  const std::vector<TDescribedField> described = DescribeFields(fields, {"id"});
  std::vector<TFieldFlags> flags;
  // The key field is output and where field alike: five output fields result, and "id" alone as
  // where field.
  for (const TDescribedField& field : described) flags.push_back({true, field.Facts.Key});
  TRunInputs inputs;
  inputs.TableName = "example";
  ChooseFields(described, flags, inputs);
  return inputs;
}

// The scratch is built on *FWork and members are built in declaration order, so FWork must stay
// declared before FScratch.
TFormatPreview::TFormatPreview()
    : FRecord(std::make_unique<TFormatRec>()),
      FWork(std::make_unique<TFormatRec>()),
      FScratch(*FWork) {}

TFormatPreview::~TFormatPreview() = default;

const std::string& TFormatPreview::Expand(std::string_view TemplateText,
                                          const std::string& FileName, const TRunInputs& Inputs) {
  // The record shows the text it was read from, and is read again at once.
  FText.assign(TemplateText.data(), TemplateText.size());
  ReadFormatText(FText, FileName, *FRecord);
  ExpandFormat(*FRecord, Inputs, FResult, FScratch);
  // A reference to the member: the next call changes the text a caller still refers to.
  return FResult;
}
