// SPDX-License-Identifier: Apache-2.0
// One generation session: the road that the window and sorvane-gen both take
// from an open connection to the text of a run. It borrows the data-access
// objects of its front end (the window owns them, or the command line does):
// after a connect it takes the connection's database name and name rules, it
// describes a table (field rows, facts and entries, keys by one key policy),
// makes a run's inputs from per-field flags, and expands the ticked formats.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ADOQuery.h"
#include "ADOTable.h"
#include "ConnectionProfile.h"
#include "FieldCatalogue.h"
#include "FieldFacts.h"
#include "NameQuoting.h"
#include "RunInputs.h"

// Where the primary key of a described table comes from.
enum class TKeySource {
  None,             // no lookup: no field is a key
  ServerProcedure,  // the server's catalog procedure sp_pkeys, through the query object
  DriverCall,       // the driver's primary-key call; a driver without one gives no keys
  DriverCallOnly,   // the driver's primary-key call; a driver without one is an error
};

// The source for each kind of connection. A failing sp_pkeys or driver call
// is always an error.
struct TKeySources {
  TKeySource SqlServerKind;  // database kind 0
  TKeySource OtherKinds;     // kinds 1 to 5, and no entry of the kind list chosen (-1)
  TKeySource NoKind;         // a connection string given without any kind
};

// The key policy: the keys of the field rows' key marks, and the keys of the
// facts (###KEY#, fields --long). The marks follow the kind, as the field list
// has always shown them; the facts are the table's primary key on every
// engine and kind: sp_pkeys where the SQL Server kind says it applies, the
// driver's call everywhere else.
struct TKeyPolicy {
  TKeySources Marks;
  TKeySources Facts;
};

// The facts' keys of every policy that has them.
inline constexpr TKeySources kTablePrimaryKey{TKeySource::ServerProcedure, TKeySource::DriverCall,
                                              TKeySource::DriverCall};

// Which front end uses which policy, and why:
// - kWindowKeys: the window's table choice. Its marks: sp_pkeys for the SQL
//   Server kind and none for the others, by the kind chosen in the kind list
//   when the table is chosen, also in the direct mode; the window always has
//   a kind.
// - kFieldListKeys: sorvane-gen fields. The window's marks, except that a
//   --connect string without --kind has no kind to go by: it takes the
//   driver's call, so that any engine shows its key marks.
// - kWhereKeys: sorvane-gen generate --where-keys, whose where fields are
//   the keys: sp_pkeys for kind 0, else the driver's call, which must be
//   there (a run without its where clause would touch every row).
// - kGenerateKeys: sorvane-gen generate without --where-keys, for formats
//   that write ###KEY# or choose lines by KEY; it shows no marks.
// - kNoKeys: generate when no chosen format needs the keys: no lookup, which
//   a run over many tables would pay for each table.
inline constexpr TKeyPolicy kWindowKeys{
    {TKeySource::ServerProcedure, TKeySource::None, TKeySource::None}, kTablePrimaryKey};
inline constexpr TKeyPolicy kFieldListKeys{
    {TKeySource::ServerProcedure, TKeySource::None, TKeySource::DriverCall}, kTablePrimaryKey};
inline constexpr TKeySources kWhereKeySources{
    TKeySource::ServerProcedure, TKeySource::DriverCallOnly, TKeySource::DriverCallOnly};
inline constexpr TKeyPolicy kWhereKeys{kWhereKeySources, kWhereKeySources};
inline constexpr TKeySources kNoKeySources{TKeySource::None, TKeySource::None, TKeySource::None};
inline constexpr TKeyPolicy kGenerateKeys{kNoKeySources, kTablePrimaryKey};
inline constexpr TKeyPolicy kNoKeys{kNoKeySources, kNoKeySources};

// The source Sources take for Kind (none: a connection string without a kind).
TKeySource KeySourceOf(const TKeySources& Sources, std::optional<int> Kind);

// The keys of one table by a policy.
struct TTableKeys {
  std::vector<std::string> Marks;  // for the key marks of the field rows
  std::vector<std::string> Facts;  // for the facts' Key
};

// One field of a described table.
struct TDescribedField {
  TFieldRow Row;      // as the field list shows it, flags as a new row has them
  std::string Entry;  // the field entry of the expansion: quote marker and name
  TFieldFacts Facts;
  // The field name (the entry without its quote marker).
  std::string Name() const { return Entry.substr(1); }
};

// The fields of Fields, in order, with the key marks of Keys.Marks and the
// facts' Key of Keys.Facts (one list: both). Dbms is the product the driver
// names, for the facts' engine rules and samples.
std::vector<TDescribedField> DescribeFields(const std::vector<TField>& Fields,
                                            const TTableKeys& Keys, const std::string& Dbms = "");
std::vector<TDescribedField> DescribeFields(const std::vector<TField>& Fields,
                                            const std::vector<std::string>& Keys,
                                            const std::string& Dbms = "");

// The flags of one field in a run.
struct TFieldFlags {
  bool Output = true;  // as a new row has them: output on,
  bool Where = false;  // where off
};

// One field as a run takes it: its entry, its facts when they are known, and
// its flags.
struct TFieldChoice {
  std::string Entry;
  std::optional<TFieldFacts> Facts;
  TFieldFlags Flags;
};

// Fills the output and where fields of Inputs from Fields, in their order: a
// field with the output flag goes into the output fields, one with the where
// flag into the where fields (a field may go into both or neither). The
// facts go with the entries only when every field has them.
void ChooseFields(const std::vector<TFieldChoice>& Fields, TRunInputs& Inputs);

// The same for described fields, with one flag pair per field.
void ChooseFields(const std::vector<TDescribedField>& Fields, const std::vector<TFieldFlags>& Flags,
                  TRunInputs& Inputs);

class TGenerationSession {
public:
  // The objects stay the caller's; the table and query objects work on
  // Connection.
  TGenerationSession(TADOConnection& Connection, TADOTable& Table, TADOQuery& Query)
      : FConnection(Connection), FTable(Table), FQuery(Query) {}

  TADOConnection& Connection() const { return FConnection; }

  // Closes an open connection and forgets its database name, before a new
  // connect; the table name and the name rules stay.
  void BeginConnect();
  // Opens the connection of Profile with User and Password (LoginPrompt: the
  // data-access layer's login dialog first). The database name is Profile's
  // from before the opening, as the connection's handlers see it. True when
  // the connection is open; then the name rules are the connection's.
  bool Connect(const TConnectionProfile& Profile, const std::string& User,
               const std::string& Password, bool LoginPrompt);

  // The database of the last connect, and the open connection's name rules
  // (those of the last connection that opened).
  const std::string& DatabaseName() const { return FDatabaseName; }
  const TNameRules& NameRules() const { return FNames; }
  // The table described last (set as its description begins).
  const std::string& TableName() const { return FTableName; }

  // The names of the open connection's tables and views, as the table list
  // shows them: a part of a schema-qualified name in quotes where this
  // session's name rules need them (TADOConnection::GetTableNames).
  void TableNames(std::vector<std::string>& List) const;

  // Describes Table as the table choice does: the table name is set, the
  // table object opened, the keys looked up by Policy for Kind, the fields
  // described and the table object closed. After an error of the lookup the
  // table object stays open until the next description closes it.
  std::vector<TDescribedField> DescribeTable(const std::string& Table, const TKeyPolicy& Policy,
                                             std::optional<int> Kind);
  // The steps one by one, for a caller that checks between them: the fields
  // of Table (read through the table object, opened and closed again; the
  // table name is set), its keys, and the description of its fields with
  // those keys.
  std::vector<TField> ReadFields(const std::string& Table);
  // The keys by Policy for Kind: one lookup when marks and facts take the
  // same source.
  TTableKeys PrimaryKeys(const std::string& Table, const TKeyPolicy& Policy,
                         std::optional<int> Kind);
  std::vector<TDescribedField> Describe(const std::vector<TField>& Fields,
                                        const TTableKeys& Keys) const;

  // The inputs of a run over Fields: their entries and facts by their flags,
  // this session's database name, table name and name rules.
  TRunInputs RunInputs(const std::vector<TFieldChoice>& Fields) const;
  TRunInputs RunInputs(const std::vector<TDescribedField>& Fields,
                       const std::vector<TFieldFlags>& Flags) const;

  // The text of a run: every entry of the format list (positions 0 to
  // EntryCount - 1) that Ticked accepts, expanded for the fields and facts of
  // Inputs, joined in list order; AfterEntry, when set, runs after each entry.
  // The database name, table name and name rules are this session's as they
  // stand when each format is expanded, not those copied into Inputs: a
  // connect or a table choice during AfterEntry names the later formats.
  std::string RunText(TRunInputs Inputs, int EntryCount,
                      const std::function<bool(int Entry)>& Ticked,
                      const std::function<void(int Entry)>& AfterEntry = {}) const;

private:
  std::vector<std::string> KeysFrom(const std::string& Table, TKeySource Source);
  // The keys of Table that the table's run catalogue read for every table at
  // once, or nullptr.
  const std::vector<std::string>* KeysReadAtOnce(const std::string& Table) const;
  // Sets the table name, and its schema and own name as the connection reads it.
  void SetTable(const std::string& Table);
  // Sets the table name and opens the table object on it, closed first.
  void OpenTable(const std::string& Table);
  // Puts this session's database and table names and name rules into Run.
  void NameRun(TRunInputs& Run) const;

  TADOConnection& FConnection;
  TADOTable& FTable;
  TADOQuery& FQuery;
  std::string FDatabaseName;
  std::string FTableName;
  TTableRef FTableRef;
  TNameRules FNames = StandardNameRules();
};
