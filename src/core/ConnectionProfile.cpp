// SPDX-License-Identifier: Apache-2.0
#include "ConnectionProfile.h"

#include <cerrno>

#include "Localized.h"
#include "StringRules.h"
#include "TemplateReader.h"

namespace {

// Value in quotes by the connection-string rules: double quotes, or single
// ones when it holds a double quote and no single one; when it holds both,
// double quotes with each one inside doubled.
std::string QuotedValue(const std::string& Value) {
  const bool hasDouble = Value.find('"') != std::string::npos;
  // An apostrophe alone needs no doubling here: a;b'c becomes "a;b'c".
  if (!hasDouble) return '"' + Value + '"';
  if (Value.find('\'') == std::string::npos) return "'" + Value + "'";
  // Reached when both kinds of quote occur: a"b'c becomes "a""b'c".
  return platform::QuotedByDoubling(Value, "\"", "\"");
}

// Value as it goes after "Key=": in quotes when it holds ";" or a quote or
// begins with "{" (which would be read as a braced value), so that no box can
// add a pair or change another one; as typed otherwise.
std::string ConnectionValue(const std::string& Value) {
  // Leading blanks and tabs are skipped, so a brace after them still forces quotes. An empty or
  // all-blank value gives npos, which has to be tested before Value[first] is read.
  const std::size_t first = Value.find_first_not_of(" \t");
  const bool plain = Value.find_first_of(";\"'") == std::string::npos &&
                     (first == std::string::npos || Value[first] != '{');
  return plain ? Value : QuotedValue(Value);
}

}  // namespace

// Kind picks the provider and which texts are used. The texts pass through the quoting helpers for
// the connection string, while the names shown keep them unquoted.
TConnectionProfile MakeConnectionProfile(int Kind, const std::string& ServerText,
                                         const std::string& DatabaseText,
                                         const std::string& FileText, const std::string& DsnText) {
  TConnectionProfile profile;
  switch (Kind) {
    case dkSqlServer:
      profile.ConnectionString = "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" +
                                 ConnectionValue(ServerText) +
                                 ";Initial Catalog=" + ConnectionValue(DatabaseText) + ";";
      profile.ServerName = ServerText;
      profile.DatabaseName = DatabaseText;
      break;
    case dkAccess97:
    case dkAccess2000:
      // Both Access kinds differ in the provider alone. The std::string around the choice is
      // needed because two character pointers cannot be joined with +.
      profile.ConnectionString =
          std::string(Kind == dkAccess97 ? "Provider=Microsoft.Jet.OLEDB.3.51;"
                                         : "Provider=Microsoft.Jet.OLEDB.4.0;") +
          "Persist Security Info=False;Data Source=" + ConnectionValue(FileText) + ";";
      // Shows the file without its folders: C:\data\shop.mdb gives shop.mdb.
      profile.DatabaseName = FileNamePart(FileText);
      break;
    case dkOracle:
      profile.ConnectionString = "Provider=MSDAORA.1;Persist Security Info=False;Data Source=" +
                                 ConnectionValue(ServerText) + ";";
      profile.ServerName = ServerText;
      break;
    case dkFileDsn:
      // QuotedValue is called directly, so even a single attribute without ";" is quoted. The text
      // is itself made of Key=value pairs and has to stay one value of the outer string.
      profile.ConnectionString =
          "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=" +
          QuotedValue(ReadDsnFile(DsnText));
      profile.ServerName = ServerText;
      break;
    case dkSystemDsn:
      profile.ConnectionString = "Provider=MSDASQL.1;Persist Security Info=False;Data Source=" +
                                 ConnectionValue(ServerText) + ";";
      profile.ServerName = ServerText;
      break;
    default:
      break;
  }
  return profile;
}

std::string FileNamePart(const std::string& Path) {
  const std::size_t last = Path.find_last_of("\\:/");
  // A path that ends in a separator gives an empty name, and C:shop.mdb gives shop.mdb.
  return last == std::string::npos ? Path : Path.substr(last + 1);
}

std::string ReadDsnFile(const std::string& Path) {
  // An empty path is reported as a missing file before any reading is tried.
  if (Path.empty()) throw platform::FileReadError(Path, ENOENT);
  const std::string text = platform::ReadTemplateText(Path);
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    // The last line may lack a line break; it then runs to the end of the text.
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // Blank lines are kept as a bare ";": the lines [ODBC], A=1, an empty one and B=2 give
    // A=1;;B=2 once the last ";" is dropped.
    if (line.empty() || line[0] != '[') result += line + ";";
    at = end;
    // CR LF is stepped over as one break; taken as two, it would add an empty line and so a stray
    // ";" after each line.
    if (at < text.size()) at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  }
  // The result is empty when the file has no lines or just "[" lines, and pop_back on an empty
  // string is undefined.
  if (!result.empty()) result.pop_back();
  return result;
}

std::string ConnectedStatusText(const std::string& ServerName, const std::string& DatabaseName) {
  if (ServerName.empty()) return Localized("接続完了  %1", {DatabaseName});
  return Localized("接続完了  %1@%2", {ServerName, DatabaseName});
}

std::string TableCountText(std::size_t Count) {
  return Localized("%1テーブル", {std::to_string(Count)});
}

TConnectionProfile MakeConnection(const TConnectionInputs& Inputs) {
  // The mode decides which inputs count: ConnectText is ignored here, and Kind and the other boxes
  // are ignored in the direct mode.
  if (Inputs.ProfileMode) {
    return MakeConnectionProfile(Inputs.Kind, Inputs.ServerText, Inputs.DatabaseText,
                                 Inputs.FileText, Inputs.DsnText);
  }
  TConnectionProfile profile;
  profile.ConnectionString = Inputs.ConnectText;
  return profile;
}

// Kind is used directly as the index, so the rows must stay in the order of TDatabaseKind. The
// table is static, which keeps the returned pointer valid after the call.
const TKindInputs* InputsOfKind(int Kind) {
  // As the window's database panel enables its inputs for each kind.
  static const TKindInputs kinds[] = {
      {"SQL server", true, true, false, false, TPanelInput::Server},
      {"Microsoft Access 97", false, false, true, false, TPanelInput::File},
      {"Microsoft Access 2000", false, false, true, false, TPanelInput::File},
      {"ORACLE", true, false, false, false, TPanelInput::Server},
      {"ODBC file DSN", false, false, false, true, TPanelInput::Dsn},
      {"ODBC system DSN", true, false, false, false, TPanelInput::Server},
  };
  // The bound 6 is the number of rows and has to change with the table. Testing for negatives
  // first keeps -1, the default Kind of TConnectionInputs, from indexing before the table.
  return Kind >= 0 && Kind < 6 ? &kinds[Kind] : nullptr;
}
