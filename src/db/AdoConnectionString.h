// SPDX-License-Identifier: Apache-2.0
// Turns a connection string of ADO syntax (Key=Value; pairs, values optionally
// in double or single quotes) into an ODBC connection string for the driver
// that stands in for the named provider.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace db {

// One Key=Value pair, the value without its quotes.
struct TConnectionAttribute {
  std::string Key;
  std::string Value;
};

// The pairs of an ADO connection string in their order. Keys are trimmed;
// unquoted values are trimmed; a quoted value keeps its text, with a doubled
// quote character standing for one. An unquoted value that begins with "{"
// runs to its closing "}" (ODBC form, "}}" inside) and keeps its braces.
// Throws EDatabaseError when the text is malformed.
std::vector<TConnectionAttribute> ParseConnectionString(const std::string& Text);

// Value in ODBC braces: "{" + Value with every "}" doubled + "}".
std::string BraceOdbcValue(const std::string& Value);

// Names of the registered ODBC drivers, in the driver manager's order.
using TDriverLister = std::function<std::vector<std::string>()>;

// The ODBC connection string for ConnectionString, without credentials.
//   SQLOLEDB.1         -> DRIVER=first registered of "ODBC Driver 18 for SQL Server",
//                         "ODBC Driver 17 for SQL Server", "FreeTDS"; SERVER, DATABASE
//   Microsoft.Jet.OLEDB.3.51 / 4.0 -> DRIVER=MDBTools; DBQ
//   MSDAORA.1          -> DRIVER=first registered driver whose name holds "Oracle"; DBQ
//   MSDASQL.1 or none  -> Extended Properties as it stands, DSN from Data Source,
//                         every other pair passed on
// A value goes on as typed when it is exactly one ODBC braced value ("{...}",
// "}}" inside, nothing after the closing brace); any other is put in braces
// when it holds ";", "{", "}", "=" or blanks at an end. Extended Properties is
// an ODBC string itself and goes on as it stands.
// "Persist Security Info", "User ID" and "Password" are never passed on. Throws
// EDatabaseError naming the provider when it is unknown, or the driver when
// none of the needed ones is registered.
std::string MapToOdbc(const std::string& ConnectionString, const TDriverLister& Drivers);

// The database file of a connection string whose provider opens a file (the
// Jet providers); empty for every other provider.
std::string DatabaseFileOf(const std::string& ConnectionString);

// "User ID" and "Password" of ConnectionString, when it has them.
std::pair<std::string, std::string> CredentialsOf(const std::string& ConnectionString);

// OdbcString followed by UID and PWD, for the ones that are not empty. Each
// is in braces ("}" doubled) when it holds ";", "{", "}", "=" or blanks at an
// end, so that no value can add attributes; plain values go in raw, since
// some drivers (PostgreSQL's) keep braces around a user name.
std::string WithCredentials(const std::string& OdbcString, const std::string& UserName,
                            const std::string& Password);

}  // namespace db
