// SPDX-License-Identifier: Apache-2.0
// sorvane-gen: the window's generation without a window. Lists the formats,
// the tables and the field rows of a connection, expands the chosen formats
// for tables, on the same core, templates and settings file as the window,
// writing the text the window shows, and lists the problems of formats as the
// format editor does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ADOConnection.h"
#include "ADOQuery.h"
#include "ADOTable.h"
#include "ConnectionProfile.h"
#include "ConvertError.h"
#include "DatabaseError.h"
#include "DriverPrimaryKeys.h"
#include "ErrorOutput.h"
#include "FieldCatalogue.h"
#include "GenOptions.h"
#include "GenerationJob.h"
#include "NameQuoting.h"
#include "OutputFile.h"
#include "PasswordInput.h"
#include "ProgramFolders.h"
#include "SignalCleanup.h"
#include "TableReadAhead.h"
#include "TemplateCheck.h"
#include "TemplateReader.h"
#include "TextEncoding.h"
#include "UnitMkSql.h"
#include "Unitini.h"

namespace {

// check ends with kProblems when it lists a problem.
enum ExitStatus { kDone = 0, kUsage = 1, kProblems = 1, kDatabase = 2, kFile = 3 };

// A failure that ends the program with Status; what() goes to standard error.
class TExit : public std::runtime_error {
public:
  TExit(ExitStatus Status, const std::string& Text) : std::runtime_error(Text), FStatus(Status) {}
  ExitStatus Status() const { return FStatus; }

private:
  ExitStatus FStatus;
};

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

// The window's executable beside this one: the program folders are the
// window's, and a portable copy names its settings file after the window's
// executable (sorvane.ini), not after this one.
std::string WindowExecutablePath() {
  const std::string path = ExecutablePath();
  if (path.empty()) return path;
  return (std::filesystem::path(path).parent_path() / "sorvane").string();
}

// What a usage error adds after its message.
const char kHelpPointer[] = "see 'sorvane-gen --help' for the commands and options";

// The options that give a connection, for a message that found none.
const char kConnectionOptions[] =
    "give one with --settings FILE, --kind N and its inputs, or --connect STRING";

// What the panel's input Input holds in Inputs.
const std::string& InputText(const TConnectionInputs& Inputs, TPanelInput Input) {
  switch (Input) {
    case TPanelInput::Server:
      return Inputs.ServerText;
    case TPanelInput::Database:
      return Inputs.DatabaseText;
    case TPanelInput::File:
      return Inputs.FileText;
    case TPanelInput::Dsn:
      break;
  }
  return Inputs.DsnText;
}

// The name of the panel's input Input, for a message.
const char* InputName(TPanelInput Input) {
  switch (Input) {
    case TPanelInput::Server:
      return "server name";
    case TPanelInput::Database:
      return "database name";
    case TPanelInput::File:
      return "database file";
    case TPanelInput::Dsn:
      break;
  }
  return "DSN file";
}

// The database file of an Access kind must be a file that can be read; the
// driver itself tells nothing useful about one that is not.
void CheckDatabaseFile(const std::string& Path) {
  const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
    ::close(fd);
  }
  if (error != 0) {
    throw TExit(kFile, "データベースファイルを開けません: " + Path + ": " + std::strerror(error));
  }
}

void WriteOut(const std::string& Text) {
  if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size() || std::fflush(stdout) != 0) {
    throw TExit(kFile, "標準出力に書き込めませんでした。");
  }
}

// The job: the settings, the format list and the connection, as the window
// has them after its start and the connect command.
class TJob {
public:
  explicit TJob(const gen::Options& Options) : O(Options) {}

  int Run() {
    LoadSettingsAndFolders();
    if (O.Command == "formats") return ListFormats();
    if (O.Command == "check") return CheckFormats();
    // What can be checked without the database is checked before the
    // password is asked for and the connection is made: the connection's
    // inputs (a DSN file is read), then the chosen formats.
    const TConnectionProfile profile = ConnectionProfile();
    std::vector<bool> ticked;
    if (O.Command == "generate") {
      LoadFormats();
      ticked = ChosenFormats();
      CheckReadable(ticked);
      // The body lines a chosen format drops are said once, as its body is read.
      for (std::size_t i = 0; i < ticked.size(); ++i) {
        if (ticked[i] && !Dropped[i].empty()) gen::Say(Dropped[i]);
      }
    }
    Connect(profile);
    if (O.Command == "tables") return ListTables();
    if (O.Command == "fields") return ListFields();
    return Generate(ticked);
  }

private:
  void LoadSettingsAndFolders() {
    Folders = platform::PrepareProgramFolders(WindowExecutablePath(),
                                              platform::UserEnvironment::FromProcess());
    gen::Say(Folders.Problem);
    Settings.SetIniFileName(O.SettingsFile ? *O.SettingsFile : Folders.SettingsFile);
    Settings.SetAutoSave(false);  // the window's file is only read
    if (O.SettingsFile) {
      std::error_code error;
      if (std::filesystem::is_directory(*O.SettingsFile, error)) {
        throw TExit(kFile,
                    "設定ファイルがフォルダです（ファイルを指定してください）: " + *O.SettingsFile);
      }
      if (!std::filesystem::is_regular_file(*O.SettingsFile, error)) {
        throw TExit(kFile, "設定ファイルがありません: " + *O.SettingsFile);
      }
    }
    Settings.Load();
  }

  // Loads every template of the format folder. One that cannot be read keeps
  // its place in the list, and its error is kept for the commands that need
  // it; the body lines a template drops are kept to be said where its body is
  // read.
  void LoadFormats() {
    std::string folder = O.FormatsDir ? *O.FormatsDir : Folders.FormatFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (O.FormatsDir && !platform::IsFolder(folder)) {
      std::error_code error;
      if (std::filesystem::exists(*O.FormatsDir, error)) {
        throw TExit(kFile, "フォーマットフォルダがファイルです（フォルダを指定してください）: " +
                               *O.FormatsDir);
      }
      throw TExit(kFile, "フォーマットフォルダがありません: " + *O.FormatsDir);
    }
    FormatFolder = folder;
    Titles.clear();
    Unreadable.clear();
    Dropped.clear();
    LoadFormatTableReporting(
        folder,
        [this](const std::string& Title) {
          Titles.push_back(Title);
          Unreadable.emplace_back();
          Dropped.emplace_back();
          return static_cast<int32_t>(Titles.size() - 1);
        },
        [](const std::string& Text) { gen::Say(Text); },
        [this](int32_t Entry, const std::string& Text) {
          Dropped[static_cast<std::size_t>(Entry)] = Text;
        },
        [this](int32_t Entry, const platform::FileReadError& Error) {
          Unreadable[static_cast<std::size_t>(Entry)] = Error.what();
        });
    // The loader's own listing, shown as UTF-8 as the loader shows names.
    FileNames.clear();
    for (const std::string& name : LoadedFormatFiles()) {
      FileNames.push_back(platform::FileTextToUtf8(name));
    }
  }

  bool Readable(std::size_t Entry) const { return Unreadable[Entry].empty(); }

  // The formats that could be read, at their places in the list; the others
  // are named on standard error, and make it a file error.
  int ListFormats() {
    LoadFormats();
    std::string out;
    for (std::size_t i = 0; i < Titles.size(); ++i) {
      if (!Readable(i)) continue;
      out += std::to_string(i + 1) + '\t' + FileNames[i] + '\t' + Titles[i] + '\n';
    }
    WriteOut(out);
    bool failed = false;
    for (std::size_t i = 0; i < Titles.size(); ++i) {
      if (!Readable(i)) gen::Say(Unreadable[i]);
      failed = failed || !Readable(i);
    }
    return failed ? kFile : kDone;
  }

  // A chosen format that could not be read ends the run, naming its file.
  void CheckReadable(const std::vector<bool>& Ticked) const {
    std::string errors;
    for (std::size_t i = 0; i < Ticked.size(); ++i) {
      if (Ticked[i] && !Readable(i)) errors += (errors.empty() ? "" : "\n") + Unreadable[i];
    }
    if (!errors.empty()) throw TExit(kFile, errors);
  }

  // The problems of the chosen formats (all of them when none is chosen) as
  // the format editor lists them, one a line as FILE:LINE: text. A format
  // that cannot be read is named on standard error, and is a file error.
  int CheckFormats() {
    LoadFormats();
    std::vector<bool> ticked(Titles.size(), true);
    if (!O.Names.empty() || !O.Formats.empty()) ticked = NamedFormats();
    std::string out;
    bool failed = false;
    for (std::size_t i = 0; i < Titles.size(); ++i) {
      if (!ticked[i]) continue;
      std::string bytes;
      try {
        if (!Readable(i)) throw TExit(kFile, Unreadable[i]);
        bytes = platform::ReadFileBytes(FormatFolder + LoadedFormatFiles()[i]);
      } catch (const std::exception& error) {
        gen::Say(error.what());
        failed = true;
        continue;
      }
      // The titles of the other formats in the list, as the editor gets them.
      std::vector<std::string> others;
      for (std::size_t k = 0; k < Titles.size(); ++k) {
        if (k != i && Readable(k)) others.push_back(Titles[k]);
      }
      for (const TTemplateProblem& problem : CheckTemplateFile(bytes, FileNames[i], others)) {
        out += FormatFolder + FileNames[i] + ':' + std::to_string(problem.Line) + ": " +
               problem.Text + '\n';
      }
    }
    WriteOut(out);
    if (failed) return kFile;
    return out.empty() ? kDone : kProblems;
  }

  // The kind of the database panel: it decides the key lookup, also in the
  // direct mode, as the window's kind list does.
  int PanelKind() const { return O.Kind ? *O.Kind : Settings.SelDB(); }

  // The connection of the settings file must have a kind and the input that
  // the kind cannot do without; a new user's missing file has neither.
  void CheckSettingsConnection(const TConnectionInputs& Inputs) const {
    const std::string& path = Settings.IniFileName();
    if (!Settings.FileFound()) {
      throw gen::UsageError("no connection is set up: there is no settings file" +
                            (path.empty() ? std::string() : " " + path) + "; " +
                            kConnectionOptions);
    }
    const TKindInputs* kind = InputsOfKind(Inputs.Kind);
    std::string missing;
    if (kind == nullptr) {
      missing = "its database kind " + std::to_string(Inputs.Kind) + " is none of 0 to 5";
    } else if (InputText(Inputs, kind->Needed).empty()) {
      missing = "kind " + std::to_string(Inputs.Kind) + " (" + kind->Name + ") has no " +
                InputName(kind->Needed);
    }
    if (!missing.empty()) {
      throw gen::UsageError("no connection is set up in " + path + ": " + missing + "; " +
                            kConnectionOptions);
    }
  }

  // The connection string of the options, or else of the settings file,
  // checked as far as it can be without the database.
  TConnectionProfile ConnectionProfile() const {
    TConnectionInputs inputs;
    if (O.Connect) {
      inputs.ProfileMode = false;
      inputs.ConnectText = *O.Connect;
    } else if (O.Kind) {
      inputs.Kind = *O.Kind;
      inputs.ServerText = O.Server.value_or("");
      inputs.DatabaseText = O.Database.value_or("");
      inputs.FileText = O.File.value_or("");
      inputs.DsnText = O.Dsn.value_or("");
    } else {
      inputs.ProfileMode = Settings.Sw1();
      if (!inputs.ProfileMode) {
        // The window does not keep its connection string in the settings file.
        throw gen::UsageError(
            "the settings file selects the connection string mode: give it with --connect");
      }
      inputs.Kind = Settings.SelDB();
      inputs.ServerText = Settings.Server();
      inputs.DatabaseText = Settings.Database();
      inputs.FileText = Settings.FileName();
      inputs.DsnText = Settings.DSN();
      CheckSettingsConnection(inputs);
    }
    if (inputs.ProfileMode && (inputs.Kind == dkAccess97 || inputs.Kind == dkAccess2000)) {
      CheckDatabaseFile(inputs.FileText);
    }
    return MakeConnection(inputs);
  }

  void Connect(const TConnectionProfile& Profile) {
    // The settings file's user and password go with its connection only.
    const bool fromSettings = !O.Connect && !O.Kind;
    std::string user = fromSettings ? Settings.User() : std::string();
    std::string password = fromSettings ? Settings.Pass() : std::string();
    if (O.User) user = *O.User;
    if (O.PasswordEnv) {
      const char* value = std::getenv(O.PasswordEnv->c_str());
      if (value == nullptr) {
        throw gen::UsageError("the environment variable " + *O.PasswordEnv + " is not set");
      }
      password = value;
    } else if (O.PasswordStdin) {
      const std::optional<std::string> line =
          gen::ReadPassword(std::string(gen::kProgramPrefix) + "password: ");
      if (!line) {
        throw gen::UsageError(
            "--password-stdin: standard input holds no line (an empty line is an empty "
            "password)");
      }
      password = *line;
    }
    DatabaseName = Profile.DatabaseName;
    Login = {Profile.ConnectionString, user, password};
    OpenLikeTheRun(Connection);
    if (!Connection.Connected()) throw TExit(kDatabase, "接続に失敗しました。");
    Names = NameRulesOf(Connection);
  }

  // Opens Target with the run's connection string, user and password.
  void OpenLikeTheRun(TADOConnection& Target) const {
    Target.SetConnectionString(Login.ConnectionString);
    Target.SetLoginPrompt(false);  // no dialog: the options give user and password
    Target.Open(Login.User, Login.Password);
  }

  int ListTables() {
    std::vector<std::string> names;
    Connection.GetTableNames(names);
    std::string out;
    for (const std::string& name : names) out += name + '\n';
    WriteOut(out);
    return kDone;
  }

  // The field rows of Table with the key marks of the window's lookup.
  // The field rows of Table with the key marks of the window's lookup; Facts,
  // when given, gets each field's facts.
  std::vector<TFieldRow> FieldRows(const std::string& Table,
                                   std::vector<TFieldFacts>* Facts = nullptr) {
    Fields.SetTableName(Table);
    Fields.Open();
    const std::vector<TField> fields = Fields.FieldList();
    Fields.Close();
    std::vector<std::string> keys;
    if (UsesDriverKeys()) {
      try {
        LookUpDriverPrimaryKeys(Connection, Table, keys);
      } catch (const EOdbcError&) {
        throw;
      } catch (const EDatabaseError&) {
        // A driver without the key call: the rows show no key marks.
      }
    } else {
      LookUpServerKeys(Table, PanelKind(), keys);
    }
    if (Facts != nullptr) {
      Facts->clear();
      for (const TField& field : fields)
        Facts->push_back(FactsOf(field, keys, Connection.DbmsName()));
    }
    return MakeFieldRows(fields, keys);
  }

  // A connection string without --kind has no kind to choose the key lookup:
  // it takes the driver's primary-key call, whatever the settings file says.
  bool UsesDriverKeys() const { return O.Connect && !O.Kind; }

  // The kind's key lookup (the SQL Server kind's sp_pkeys; none for the
  // others), its failure naming the way to the driver's call.
  void LookUpServerKeys(const std::string& Table, int Kind, std::vector<std::string>& Keys) {
    try {
      LookUpPrimaryKeys(Query, Table, Kind, Keys);
    } catch (const EDatabaseError& error) {
      throw EDatabaseError(
          std::string(error.what()) +
          "\n主キーは SQL Server 用の sp_pkeys で探しました（データベース種類 0）。"
          "ほかのデータベースでは --kind を付けずに --connect で接続すると、"
          "ドライバの主キー取得を使います。");
    }
  }

  // Every one of Tables must be in the connection's table list: a name that is
  // not is the same usage error in every command.
  void CheckListed(const std::vector<std::string>& Tables, const std::vector<std::string>& Listed) {
    for (const std::string& table : Tables) {
      if (!Holds(Listed, table)) {
        throw gen::UsageError("no table \"" + table +
                              "\" in the connection (the list: sorvane-gen tables)");
      }
    }
  }

  int ListFields() {
    std::vector<std::string> listed;
    Connection.GetTableNames(listed);
    CheckListed(O.Names, listed);
    std::string out;
    std::vector<TFieldFacts> facts;
    const std::vector<TFieldRow> rows = FieldRows(O.Names.front(), &facts);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TFieldRow& row = rows[i];
      out += row.Caption + '\t' + row.TypeLabel + '\t' + row.SizeText;
      if (O.Long) {
        const TFieldFacts& f = facts[i];
        out += '\t' + f.TypeName + '\t' + ClassName(f.Class) + '\t' + f.SizeText + '\t' +
               (f.Nullable ? "NULL" : "NOT NULL") + '\t' + (f.Key ? "KEY" : "") + '\t' +
               (f.AutoIncrement ? "AUTO" : "");
      }
      out += '\n';
    }
    WriteOut(out);
    return kDone;
  }

  // The positions of the chosen formats, as ticks of the format list; at
  // least one.
  std::vector<bool> ChosenFormats() const {
    std::vector<bool> ticked(Titles.size(), false);
    if (O.Formats.empty()) {
      const std::string& ticks = Settings.Format();
      bool any = false;
      for (std::size_t i = 0; i < Titles.size(); ++i) {
        ticked[i] = i < ticks.size() && ticks[i] == '1';
        any = any || ticked[i];
      }
      if (!any) {
        throw gen::UsageError(
            "no format chosen: give --format NAME (repeatable; the list: sorvane-gen formats), "
            "or tick formats in the window");
      }
      return ticked;
    }
    return NamedFormats();
  }

  // The positions of the formats that --format (and the words of check) name.
  std::vector<bool> NamedFormats() const {
    std::vector<bool> ticked(Titles.size(), false);
    for (const std::vector<std::string>* names : {&O.Formats, &O.Names}) {
      if (names == &O.Names && O.Command != "check") continue;
      for (const std::string& name : *names) ticked[FormatNamed(name)] = true;
    }
    return ticked;
  }

  // The position of the format that Name names: its position (from 1) or
  // file name, else its title, which only one format may have.
  std::size_t FormatNamed(const std::string& Name) const {
    std::vector<std::size_t> titled;
    for (std::size_t i = 0; i < Titles.size(); ++i) {
      if (std::to_string(i + 1) == Name || FileNames[i] == Name) return i;
      if (Readable(i) && Titles[i] == Name) titled.push_back(i);
    }
    if (titled.size() == 1) return titled.front();
    if (titled.size() > 1) {
      std::string files;
      for (std::size_t i : titled) files += (files.empty() ? "" : ", ") + FileNames[i];
      throw gen::UsageError("the title \"" + Name + "\" is that of " +
                            std::to_string(titled.size()) + " formats (" + files +
                            "): choose one by its file name or position");
    }
    std::string unread;
    for (std::size_t i = 0; i < Titles.size(); ++i) {
      if (!Readable(i)) unread += (unread.empty() ? "" : ", ") + FileNames[i];
    }
    throw gen::UsageError(
        "no format \"" + Name + "\" in the format list" +
        (unread.empty()
             ? std::string()
             : " (the titles of templates that could not be read are not known: " + unread + ")"));
  }

  static std::string FieldName(const TFieldRow& Row) { return FieldEntry(Row).substr(1); }

  // Every name of Named must be a field of Rows.
  static void CheckNamed(const std::vector<TFieldRow>& Rows, const std::vector<std::string>& Named,
                         const std::string& Table) {
    for (const std::string& name : Named) {
      bool found = false;
      for (const TFieldRow& row : Rows) found = found || FieldName(row) == name;
      if (!found) throw gen::UsageError("the table " + Table + " has no field \"" + name + "\"");
    }
  }

  static bool Holds(const std::vector<std::string>& Names, const std::string& Name) {
    for (const std::string& n : Names) {
      if (n == Name) return true;
    }
    return false;
  }

  // The text of Table; its fields are Read when they were read ahead, else
  // the table is read here.
  std::string TableText(const std::string& Table, const std::vector<bool>& Ticked,
                        std::optional<std::vector<TField>> Read) {
    if (!Read) {
      Fields.SetTableName(Table);
      Fields.Open();
      Read = Fields.FieldList();
      Fields.Close();
    }
    const std::vector<TField>& fields = *Read;
    const std::vector<TFieldRow> rows = MakeFieldRows(fields, {});
    CheckNamed(rows, O.Where, Table);
    CheckNamed(rows, O.Skip, Table);
    std::vector<std::string> keys;
    if (O.WhereKeys) {
      if (!UsesDriverKeys() && PanelKind() == dkSqlServer) {
        LookUpServerKeys(Table, dkSqlServer, keys);
      } else {
        LookUpDriverPrimaryKeys(Connection, Table, keys);
      }
    }
    std::vector<std::string> output;
    std::vector<std::string> where;
    std::vector<TFieldFacts> outputFacts;
    std::vector<TFieldFacts> whereFacts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TFieldRow& row = rows[i];
      const std::string name = FieldName(row);
      const TFieldFacts facts = FactsOf(fields[i], keys, Connection.DbmsName());
      if (!Holds(O.Skip, name)) {
        output.push_back(FieldEntry(row));
        outputFacts.push_back(facts);
      }
      if (Holds(O.Where, name) || (O.WhereKeys && KeyMark(name, keys) == "* ")) {
        where.push_back(FieldEntry(row));
        whereFacts.push_back(facts);
      }
    }
    if (O.WhereKeys && where.empty()) {
      gen::Say("警告: テーブル " + Table +
               " には主キーがありません。UPDATE、DELETE、SELECT に WHERE が付かず、"
               "すべての行が対象になります。");
    }
    TRunInputs inputs;
    inputs.OutputFields = std::move(output);
    inputs.WhereFields = std::move(where);
    inputs.OutputFacts = std::move(outputFacts);
    inputs.WhereFacts = std::move(whereFacts);
    inputs.DatabaseName = DatabaseName;
    inputs.TableName = Table;
    inputs.Names = Names;
    std::string text = MakeRunText(inputs, static_cast<int>(Ticked.size()), [&Ticked](int Entry) {
      return Ticked[static_cast<std::size_t>(Entry)];
    });
    if (O.Lf) return WithLfLineEnds(text);
    return text;
  }

  // From this many tables on, a run reads the column catalogue at once, and
  // the structures of this many tables in one round trip.
  static constexpr std::size_t kCatalogueAtOnce = 16;
  static constexpr std::size_t kStructuresAtOnce = 64;
  // From this many tables on, PostgreSQL's are read ahead on this many more
  // connections, while this one expands and writes.
  static constexpr std::size_t kReadAheadFrom = 128;
  static constexpr unsigned kReadAheadConnections = 3;

  int Generate(const std::vector<bool>& Ticked) {
    std::vector<std::string> listed;
    Connection.GetTableNames(listed);
    const std::vector<std::string> tables = O.All ? listed : O.Names;
    CheckListed(tables, listed);
    if (O.OutputDir) {
      std::error_code error;
      std::filesystem::create_directories(*O.OutputDir, error);
      if (!platform::IsFolder(*O.OutputDir)) {
        throw TExit(kFile, "出力フォルダを作れませんでした: " + *O.OutputDir);
      }
    }
    const bool progress = tables.size() > 1 && ::isatty(STDERR_FILENO) == 1;
    std::string out;
    std::optional<gen::TOutputBatch> files;
    if (O.OutputDir) files.emplace(*O.OutputDir);
    // A run over many tables reads the driver's column catalogue in one call
    // instead of one call a table, and the structures a batch at a time; each
    // table takes the same facts from them.
    TRunCatalogue catalogue;
    const bool many = O.All || tables.size() >= kCatalogueAtOnce;
    if (many) {
      catalogue.ReadAll(Connection);
      Fields.SetCatalogue(&catalogue);
    }
    struct TForgetCatalogue {
      TADOTable& Table;
      ~TForgetCatalogue() { Table.SetCatalogue(nullptr); }
    } forget{Fields};
    std::optional<gen::TTableReadAhead> ahead;
    if (catalogue.Read() && tables.size() >= kReadAheadFrom &&
        Connection.DbmsName() == "PostgreSQL") {
      ahead.emplace(tables, catalogue, kStructuresAtOnce, kReadAheadConnections,
                    [this](TADOConnection& Reader) { OpenLikeTheRun(Reader); });
    }
    for (std::size_t k = 0; k < tables.size(); ++k) {
      if (progress) {
        gen::ShowProgress(std::to_string(k + 1) + " / " + std::to_string(tables.size()) + "  " +
                          tables[k]);
      }
      std::optional<std::vector<TField>> read;
      if (ahead) read = ahead->Fields(k);
      if (many && !read && k % kStructuresAtOnce == 0) {
        const auto batchEnd = tables.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(k + kStructuresAtOnce, tables.size()));
        catalogue.ReadStructures(
            Connection,
            std::vector<std::string>(tables.begin() + static_cast<std::ptrdiff_t>(k), batchEnd));
      }
      std::string text = TableText(tables[k], Ticked, std::move(read));
      if (files) {
        files->Add(gen::OutputFileName(tables[k]), text);
      } else {
        out += text;
      }
    }
    if (files) files->Commit();
    gen::ClearProgress();
    // Standard output gets the text only once every table has been made.
    if (!O.OutputDir) WriteOut(out);
    return kDone;
  }

  const gen::Options& O;
  platform::ProgramFolders Folders;
  TIni_Main Settings;
  std::string FormatFolder;  // ending in "/"
  std::vector<std::string> Titles;
  std::vector<std::string> FileNames;
  std::vector<std::string> Unreadable;  // by position: the error of a template not read, or ""
  std::vector<std::string> Dropped;     // by position: the message of body lines dropped, or ""
  struct TLogin {
    std::string ConnectionString;
    std::string User;
    std::string Password;
  } Login;  // of Connection, for the connections that read ahead
  TADOConnection Connection;
  TADOTable Fields{Connection};
  TADOQuery Query{Connection};
  std::string DatabaseName;
  TNameRules Names;  // of the open connection
};

int Fail(ExitStatus Status, const std::string& Text) {
  gen::Say(Text);
  return Status;
}

int UsageFailure(const gen::UsageError& Error) {
  return Fail(kUsage, std::string(Error.what()) + "\n" + kHelpPointer);
}

}  // namespace

int main(int argc, char* argv[]) {
  gen::Options options;
  try {
    options = gen::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const gen::UsageError& error) {
    return UsageFailure(error);
  }
  if (options.Help) {
    std::cout << gen::kUsage;
    return kDone;
  }
  if (options.Version) {
    std::cout << "sorvane-gen " SORVANE_VERSION "\n";
    return kDone;
  }
  gen::InstallSignalCleanup();
  try {
    TJob job(options);
    return job.Run();
  } catch (const gen::UsageError& error) {
    return UsageFailure(error);
  } catch (const TExit& error) {
    return Fail(error.Status(), error.what());
  } catch (const EDatabaseError& error) {
    return Fail(kDatabase, error.what());
  } catch (const platform::FileReadError& error) {
    return Fail(kFile, error.what());
  } catch (const gen::FileWriteError& error) {
    return Fail(kFile, error.what());
  } catch (const EConvertError& error) {
    return Fail(kFile, error.what());
  } catch (const std::exception& error) {
    return Fail(kFile, error.what());
  }
}
