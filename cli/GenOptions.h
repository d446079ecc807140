// SPDX-License-Identifier: Apache-2.0
// The command line of sorvane-gen: its options and command word, read into a
// value, and the usage text.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConnectionProfile.h"

namespace gen {

// Wrong usage: the message says what is wrong; a pointer to --help follows it.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string Command;             // formats, tables, fields, generate or check
  std::vector<std::string> Names;  // the tables (check: the formats) after the command word
  std::optional<std::string> SettingsFile;
  std::optional<int> Kind;
  std::optional<std::string> Server, Database, File, Dsn, Connect, User;
  std::optional<std::string> PasswordEnv;
  bool PasswordStdin = false;
  std::optional<std::string> FormatsDir;
  std::vector<std::string> Formats;
  std::vector<std::string> Where;
  std::vector<std::string> Skip;
  bool WhereKeys = false;
  bool All = false;
  std::optional<std::string> OutputDir;
  bool Lf = false;
  bool Long = false;  // fields: the facts of each field as further columns
  bool Help = false;
  bool Version = false;
};

// The option of Input, e.g. "--server".
const char* OptionOf(TPanelInput Input);

// Reads Args (without the program name). "--" ends the options: every word
// after it is the command or a table. Throws UsageError.
Options ParseOptions(const std::vector<std::string>& Args);

// The text of --help, in the user's language.
const char* UsageText();

}  // namespace gen
