// SPDX-License-Identifier: Apache-2.0
#include "GenOptions.h"

#include <map>

namespace gen {

const char kUsage[] =
    "Usage: sorvane-gen [OPTIONS] formats\n"
    "       sorvane-gen [OPTIONS] tables\n"
    "       sorvane-gen [OPTIONS] fields TABLE\n"
    "       sorvane-gen [OPTIONS] generate TABLE...|--all\n"
    "       sorvane-gen [OPTIONS] check [FORMAT...]\n"
    "\n"
    "Commands:\n"
    "  formats              the format list: position, file name, title (tab-separated)\n"
    "  tables               the tables and views of the connection, one a line\n"
    "  fields TABLE         the field rows: caption with key mark, type label, size\n"
    "  generate TABLE...    the text of the chosen formats for each table\n"
    "  check [FORMAT...]    the problems of the formats (all without FORMAT) that the\n"
    "                       format editor lists, one a line as FILE:LINE: text\n"
    "\n"
    "Connection (default: the one of the window's settings file):\n"
    "  --settings FILE      the settings file of the window (default: the window's own)\n"
    "  --kind N             a database kind of the window's kind list, with its inputs:\n"
    "                         0  SQL server             --server NAME [--database NAME]\n"
    "                         1  Microsoft Access 97    --file PATH (the mdb file)\n"
    "                         2  Microsoft Access 2000  --file PATH (the mdb file)\n"
    "                         3  ORACLE                 --server NAME\n"
    "                         4  ODBC file DSN          --dsn PATH (the data source file)\n"
    "                         5  ODBC system DSN        --server NAME (the data source name)\n"
    "                       with --connect, N only chooses the key lookup\n"
    "  --connect STRING     a connection string (the direct mode)\n"
    "  --user NAME          the user name\n"
    "  --password-env VAR   the password is the value of the environment variable VAR\n"
    "  --password-stdin     the password is the first line of standard input; at a\n"
    "                       terminal it is asked for and not shown\n"
    "\n"
    "Generation:\n"
    "  --formats-dir DIR    the folder of the format templates (default: the window's)\n"
    "  --format NAME        a format by title, file name or position (from 1); repeatable;\n"
    "                       default: the formats ticked in the settings file; a title\n"
    "                       that two formats have chooses neither\n"
    "  --where FIELD        a where field; repeatable\n"
    "  --where-keys         the primary-key fields of the table are the where fields\n"
    "  --skip FIELD         leave a field out of the output fields; repeatable\n"
    "  --all                every table of 'tables'\n"
    "  --output DIR         write DIR/<table>.txt for each table instead of standard output\n"
    "  --lf                 LF line ends instead of CR LF\n"
    "  --long               fields: also the type name, class, size, NULL or NOT NULL,\n"
    "                       KEY and AUTO of each field\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "  --                   ends the options: the words after it are the command and tables\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  wrong usage: an unknown, missing or unused option, a table, format or field\n"
    "     that is not in its list, a title of two formats, no connection set up, no\n"
    "     format chosen; check: a problem found\n"
    "  2  the connection or the database failed\n"
    "  3  a file or folder could not be read or written: the settings file, the\n"
    "     templates, the DSN file, the database file of kinds 1 and 2, the output;\n"
    "     formats still lists the templates it could read\n";

const char* OptionOf(TPanelInput Input) {
  switch (Input) {
    case TPanelInput::Server:
      return "--server";
    case TPanelInput::Database:
      return "--database";
    case TPanelInput::File:
      return "--file";
    case TPanelInput::Dsn:
      return "--dsn";
  }
  return "";
}

namespace {

enum class Kind { Flag, Value };

const std::map<std::string, Kind>& KnownOptions() {
  static const std::map<std::string, Kind> known = {
      {"settings", Kind::Value},     {"kind", Kind::Value},
      {"server", Kind::Value},       {"database", Kind::Value},
      {"file", Kind::Value},         {"dsn", Kind::Value},
      {"connect", Kind::Value},      {"user", Kind::Value},
      {"password-env", Kind::Value}, {"password-stdin", Kind::Flag},
      {"formats-dir", Kind::Value},  {"format", Kind::Value},
      {"where", Kind::Value},        {"where-keys", Kind::Flag},
      {"skip", Kind::Value},         {"all", Kind::Flag},
      {"output", Kind::Value},       {"lf", Kind::Flag},
      {"long", Kind::Flag},          {"help", Kind::Flag},
      {"version", Kind::Flag},       {"password", Kind::Value},
  };
  return known;
}

int KindNumber(const std::string& Text) {
  if (Text.size() == 1 && Text[0] >= '0' && Text[0] <= '5') return Text[0] - '0';
  throw UsageError("--kind takes a database kind from 0 to 5, not \"" + Text + "\"");
}

void Apply(Options& O, const std::string& Name, const std::string& Value) {
  if (Name == "password") {
    throw UsageError(
        "a password is never given as an argument: use --password-env VAR or --password-stdin");
  }
  const auto once = [&Name](std::optional<std::string>& Slot, const std::string& Text) {
    if (Slot) throw UsageError("--" + Name + " is given twice");
    Slot = Text;
  };
  if (Name == "settings") return once(O.SettingsFile, Value);
  if (Name == "kind") {
    if (O.Kind) throw UsageError("--kind is given twice");
    O.Kind = KindNumber(Value);
    return;
  }
  if (Name == "server") return once(O.Server, Value);
  if (Name == "database") return once(O.Database, Value);
  if (Name == "file") return once(O.File, Value);
  if (Name == "dsn") return once(O.Dsn, Value);
  if (Name == "connect") return once(O.Connect, Value);
  if (Name == "user") return once(O.User, Value);
  if (Name == "password-env") return once(O.PasswordEnv, Value);
  if (Name == "formats-dir") return once(O.FormatsDir, Value);
  if (Name == "output") return once(O.OutputDir, Value);
  if (Name == "format") return O.Formats.push_back(Value);
  if (Name == "where") return O.Where.push_back(Value);
  if (Name == "skip") return O.Skip.push_back(Value);
  if (Name == "password-stdin") O.PasswordStdin = true;
  if (Name == "where-keys") O.WhereKeys = true;
  if (Name == "all") O.All = true;
  if (Name == "lf") O.Lf = true;
  if (Name == "long") O.Long = true;
  if (Name == "help") O.Help = true;
  if (Name == "version") O.Version = true;
}

// The inputs of --kind: the one it needs is there and not empty, and none
// that it does not read is given.
void CheckKindInputs(const Options& O) {
  const TKindInputs& kind = *InputsOfKind(*O.Kind);
  const std::string named = "--kind " + std::to_string(*O.Kind) + " (" + kind.Name + ")";
  const struct {
    TPanelInput Input;
    const std::optional<std::string>& Value;
    bool Read;
  } inputs[] = {
      {TPanelInput::Server, O.Server, kind.Server},
      {TPanelInput::Database, O.Database, kind.Database},
      {TPanelInput::File, O.File, kind.File},
      {TPanelInput::Dsn, O.Dsn, kind.Dsn},
  };
  for (const auto& input : inputs) {
    if (input.Input == kind.Needed && (!input.Value || input.Value->empty())) {
      throw UsageError(named + " needs " + OptionOf(input.Input) +
                       (input.Input == TPanelInput::Server ? " NAME" : " PATH"));
    }
  }
  for (const auto& input : inputs) {
    if (input.Value && !input.Read) throw UsageError(named + " takes no " + OptionOf(input.Input));
  }
}

void Check(const Options& O) {
  if (O.Help || O.Version) return;
  if (O.Command.empty()) throw UsageError("no command given");
  const std::string& c = O.Command;
  if (c != "formats" && c != "tables" && c != "fields" && c != "generate" && c != "check") {
    throw UsageError("unknown command \"" + c + "\"");
  }
  if ((c == "formats" || c == "tables") && !O.Names.empty()) {
    throw UsageError(c + " takes no table");
  }
  if (c == "fields" && O.Names.size() != 1) throw UsageError("fields takes one TABLE");
  if (O.Long && c != "fields") throw UsageError("--long goes with fields");
  if (c == "generate") {
    if (O.All && !O.Names.empty()) throw UsageError("generate takes --all or tables, not both");
    if (!O.All && O.Names.empty()) throw UsageError("generate needs a TABLE or --all");
  }
  if (O.PasswordEnv && O.PasswordStdin) {
    throw UsageError("--password-env and --password-stdin exclude each other");
  }
  if (!O.Kind && (O.Server || O.Database || O.File || O.Dsn)) {
    throw UsageError("--server, --database, --file and --dsn need --kind");
  }
  if (O.Connect && (O.Server || O.Database || O.File || O.Dsn)) {
    throw UsageError("--connect excludes --server, --database, --file and --dsn");
  }
  if (O.Kind && !O.Connect) CheckKindInputs(O);
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& Args) {
  Options O;
  std::vector<std::string> words;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    if (arg[1] != '-') throw UsageError("unknown option " + arg);
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    const auto known = KnownOptions().find(name);
    if (known == KnownOptions().end()) throw UsageError("unknown option --" + name);
    if (known->second == Kind::Flag) {
      if (equals != std::string::npos) throw UsageError("--" + name + " takes no value");
      Apply(O, name, "");
      continue;
    }
    if (equals != std::string::npos) {
      Apply(O, name, arg.substr(equals + 1));
    } else if (i + 1 < Args.size()) {
      Apply(O, name, Args[++i]);
    } else {
      throw UsageError("--" + name + " needs a value");
    }
  }
  if (!words.empty()) {
    O.Command = words.front();
    O.Names.assign(words.begin() + 1, words.end());
  }
  Check(O);
  return O;
}

}  // namespace gen
