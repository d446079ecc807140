// SPDX-License-Identifier: Apache-2.0
// The connection profile of the database panel: the connection string of each
// database kind, the names shown for the open connection, and the reading of
// an ODBC file DSN.
#pragma once

#include <cstddef>
#include <string>

// Database kinds, the positions of the entries of the kind list.
enum TDatabaseKind {
  dkSqlServer = 0,
  dkAccess97 = 1,
  dkAccess2000 = 2,
  dkOracle = 3,
  dkFileDsn = 4,
  dkSystemDsn = 5
};

// The inputs of the database panel that a kind reads.
enum class TPanelInput { Server, Database, File, Dsn };

// A database kind of the window's kind list: its name, and which of the
// panel's inputs it reads (the ones the window enables for it).
struct TKindInputs {
  const char* Name;
  bool Server, Database, File, Dsn;
  TPanelInput Needed;  // the input it cannot do without
};

// The kind numbered Kind (0 to 5); nullptr for any other number.
const TKindInputs* InputsOfKind(int Kind);

// What the connect command takes from the inputs of one kind.
struct TConnectionProfile {
  std::string ConnectionString;
  std::string ServerName;
  std::string DatabaseName;
};

// The connection string, ServerName and DatabaseName of Kind (-1 or any other
// value not a kind: all empty) from the texts of the server, database, file
// and DSN boxes. A text goes into the string as typed unless it holds ";", a
// quote or begins with "{"; then it goes in quotes, so that it reads back as
// one value. Kind 4 puts the DSN file's attribute text in quotes, double ones
// unless it holds a double quote. Kind 4 reads the DSN file through
// ReadDsnFile and so throws platform::FileReadError when it cannot be read.
TConnectionProfile MakeConnectionProfile(int Kind, const std::string& ServerText,
                                         const std::string& DatabaseText,
                                         const std::string& FileText, const std::string& DsnText);

// The database panel's inputs.
struct TConnectionInputs {
  bool ProfileMode = true;  // the first mode (database kinds); off: a connection string
  int Kind = -1;
  std::string ServerText;
  std::string DatabaseText;
  std::string FileText;
  std::string DsnText;
  std::string ConnectText;  // the connection string of the direct mode
};

// The connection string and the names shown for the inputs: MakeConnectionProfile
// in the profile mode, the connection string as typed (and no names) in the
// direct mode. Throws what MakeConnectionProfile throws.
TConnectionProfile MakeConnection(const TConnectionInputs& Inputs);

// What follows the last "\", ":" or "/" of Path; all of it when it has none.
std::string FileNamePart(const std::string& Path);

// The attribute text of an ODBC file DSN: every line that does not begin with
// "[", each followed by ";", without the last ";". Lines end at CR LF, CR or
// LF; byte 26 ends the text; a file that is not UTF-8 is read as code page
// 932. Throws platform::FileReadError naming the file, also for an empty Path.
std::string ReadDsnFile(const std::string& Path);

// First status panel of an open connection: "接続完了  " and the database
// name, with "ServerName@" before it when there is a server name.
std::string ConnectedStatusText(const std::string& ServerName, const std::string& DatabaseName);

// Second status panel: the number of tables followed by "テーブル".
std::string TableCountText(std::size_t Count);
