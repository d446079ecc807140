// SPDX-License-Identifier: Apache-2.0
#include "Commands.h"

namespace gen {

// The field rows of the first table named, with the key marks of
// kFieldListKeys; with --long each field's facts as further columns.
int TFieldsCommand::RunConnected() {
  std::vector<std::string> listed;
  Session.TableNames(listed);
  CheckListed(O.Names, listed);
  const std::string& table = O.Names.front();
  const std::vector<TField> fields = Session.ReadFields(table);
  const std::vector<TDescribedField> described =
      Session.Describe(fields, Keys(table, kFieldListKeys));
  std::string out;
  for (const TDescribedField& field : described) {
    const TFieldRow& row = field.Row;
    out += row.Caption + '\t' + row.TypeLabel + '\t' + row.SizeText;
    if (O.Long) {
      const TFieldFacts& f = field.Facts;
      out += '\t' + f.TypeName + '\t' + ClassName(f.Class) + '\t' + f.SizeText + '\t' +
             (f.Nullable ? "NULL" : "NOT NULL") + '\t' + (f.Key ? "KEY" : "") + '\t' +
             (f.AutoIncrement ? "AUTO" : "");
    }
    out += '\n';
  }
  WriteOut(out);
  return kDone;
}

}  // namespace gen
