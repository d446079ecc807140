// The command line of sorvane-gen: its options and command word, read into a
// value, and the usage text.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gen {

// Wrong usage: the message says what is wrong; the usage text follows it.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string Command;             // formats, tables, fields or generate
  std::vector<std::string> Names;  // the tables after the command word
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
  bool Help = false;
  bool Version = false;
};

// Reads Args (without the program name). Throws UsageError.
Options ParseOptions(const std::vector<std::string>& Args);

extern const char kUsage[];

}  // namespace gen
