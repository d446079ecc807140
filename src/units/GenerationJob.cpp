/*
 * Builds the connection profile, the field entries, the key list and the joined output text of a
 * generation run. FieldEntry undoes the layout of a field row, giving a marker character followed
 * by the bare name, which is the form MakeSource expects. MakeRunText passes positions on to
 * MakeSource, which looks them up in the loaded format table, so LoadFormatTable must have run
 * before.
 */
#include "GenerationJob.h"

#include <sql.h>
#include <sqlext.h>

#include "DatabaseError.h"
#include "NameCollation.h"
#include "OdbcApi.h"
#include "TextEncoding.h"
#include "UnitFile.h"
#include "UnitMkSql.h"

namespace {

// The byte length of the UTF-8 character that begins at Text[At]; 1 for a
// byte that begins none, so that broken text still moves on.
std::size_t CharacterLength(const std::string& Text, std::size_t At) {
  const auto lead = static_cast<unsigned char>(Text[At]);
  std::size_t length = 1;
  // The lead byte gives the length: 0xE6 means 3. Continuation bytes (0x80 to 0xBF) and values
  // from 0xF8 up count as 1.
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A character cut off by the end of the text counts byte by byte, which also keeps the loop
  // below inside the string.
  if (At + length > Text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(Text[At + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The byte position after the first Count characters of Text.
std::size_t AfterCharacters(const std::string& Text, int Count) {
  std::size_t at = 0;
  for (int k = 0; k < Count && at < Text.size(); ++k) at += CharacterLength(Text, at);
  return at;
}

}  // namespace

TConnectionProfile MakeConnection(const TConnectionInputs& Inputs) {
  if (Inputs.ProfileMode) {
    return MakeConnectionProfile(Inputs.Kind, Inputs.ServerText, Inputs.DatabaseText,
                                 Inputs.FileText, Inputs.DsnText);
  }
  TConnectionProfile profile;
  profile.ConnectionString = Inputs.ConnectText;
  return profile;
}

std::string FieldEntry(const std::string& Caption, const std::string& TypeLabel) {
  // The caption "* ID" with the label "*文字" gives "*ID". A caption of fewer than two characters
  // gives the marker alone, as AfterCharacters stops at the end.
  const std::string marker =
      TypeLabel.empty() ? std::string(" ") : TypeLabel.substr(0, AfterCharacters(TypeLabel, 1));
  return marker + Caption.substr(AfterCharacters(Caption, 2));
}

void LookUpDriverPrimaryKeys(const TADOConnection& Connection, const std::string& TableName,
                             std::vector<std::string>& Keys) {
  using namespace platform::odbc;
  const THandle statement = Connection.NewStatement();
  TWideText table(TableName);
  // Catalog and schema are null, so the search goes by the table name alone.
  const SQLRETURN result = SQLPrimaryKeysW(statement.Get(), nullptr, 0, nullptr, 0, table.Data(),
                                           static_cast<SQLSMALLINT>(table.Length()));
  try {
    Check(result, statement, "SQLPrimaryKeys");
  } catch (const EOdbcError& error) {
    // IM001: the driver manager found no such function in the driver;
    // HYC00: the driver has it but does not implement it.
    if (error.SqlState() == "IM001" || error.SqlState() == "HYC00") {
      throw EDatabaseError("このドライバーは主キーを返せません: " + TableName);
    }
    throw;
  }
  for (;;) {
    const SQLRETURN fetched = Check(SQLFetch(statement.Get()), statement, "SQLFetch");
    if (fetched == SQL_NO_DATA) break;
    // Column 4, counted from 1, is COLUMN_NAME in the SQLPrimaryKeys result. A row for which
    // GetText returns no value is skipped.
    if (std::optional<std::string> name = GetText(statement, 4)) Keys.push_back(std::move(*name));
  }
}

std::string MakeRunText(const std::vector<std::string>& OutputFields,
                        const std::vector<std::string>& WhereFields,
                        const std::string& DatabaseName, const std::string& TableName,
                        int EntryCount, const std::function<bool(int Entry)>& Ticked,
                        const std::function<void(int Entry)>& AfterEntry) {
  std::string result;
  for (int i = 0; i < EntryCount; ++i) {
    if (Ticked(i)) {
      // Fresh for each entry, since MakeSource leaves it untouched when no loaded format has this
      // position; such an entry then adds nothing.
      std::string source;
      MakeSource(OutputFields, WhereFields, DatabaseName, TableName, i, source);
      result += source;
    }
    if (AfterEntry) AfterEntry(i);
  }
  return result;
}

std::vector<std::string> FormatFileNames(const std::string& FolderPath) {
  std::vector<std::string> names;
  if (!FolderPath.empty()) ListFiles(FolderPath + "*.txt", &names);
  // Sorted before the conversion, as in LoadFormatTable; sorting the converted names could give
  // another order.
  platform::SortNames(names);
  for (std::string& name : names) name = platform::FileTextToUtf8(name);
  return names;
}
