// What a generation job needs besides the windows: the connection built from
// the database panel's inputs, the field entries of the field rows, the
// primary-key lookup through the driver, the joined text of one run, and the
// file names of the format list. The main window and sorvane-gen share them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ConnectionProfile.h"
#include "FieldCatalogue.h"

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

// A field row's entry for the expansion: its quote marker (the first
// character of TypeLabel, a blank when it is empty) and its field name (the
// caption without its two-character key mark).
std::string FieldEntry(const std::string& Caption, const std::string& TypeLabel);
inline std::string FieldEntry(const TFieldRow& Row) {
  return FieldEntry(Row.Caption, Row.TypeLabel);
}

// Adds the primary-key column names of TableName to Keys, in key order,
// through the driver's primary-key catalog call (SQLPrimaryKeys). Throws
// EDatabaseError naming the table when the driver has no such call.
void LookUpDriverPrimaryKeys(const TADOConnection& Connection, const std::string& TableName,
                             std::vector<std::string>& Keys);

// The text of one generation run: the expansion of every entry of the format
// list (positions 0 to EntryCount - 1) that Ticked accepts, joined in list
// order. AfterEntry, when set, runs after each entry, ticked or not.
std::string MakeRunText(const std::vector<std::string>& OutputFields,
                        const std::vector<std::string>& WhereFields,
                        const std::string& DatabaseName, const std::string& TableName,
                        int EntryCount, const std::function<bool(int Entry)>& Ticked,
                        const std::function<void(int Entry)>& AfterEntry = {});

// The file names (no folder) of the templates that LoadFormatTable loads from
// FolderPath (ending in "/"), in the order of the format list.
std::vector<std::string> FormatFileNames(const std::string& FolderPath);
