// SPDX-License-Identifier: Apache-2.0
#include "ConnectedCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "DatabaseError.h"
#include "ErrorOutput.h"
#include "Localized.h"
#include "PasswordInput.h"

namespace gen {

namespace {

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

// What a kind of the settings file lacks when its input Input is empty.
std::string LacksInput(const std::string& Kind, const char* Name, TPanelInput Input) {
  switch (Input) {
    case TPanelInput::Server:
      return Localized("種類 %1 (%2) にサーバー名がありません", {Kind, Name});
    case TPanelInput::Database:
      return Localized("種類 %1 (%2) にデータベース名がありません", {Kind, Name});
    case TPanelInput::File:
      return Localized("種類 %1 (%2) にデータベースファイルがありません", {Kind, Name});
    case TPanelInput::Dsn:
      break;
  }
  return Localized("種類 %1 (%2) に DSN ファイルがありません", {Kind, Name});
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
    throw TExit(
        kFile, Localized("データベースファイルを開けません: %1: %2", {Path, std::strerror(error)}));
  }
}

}  // namespace

bool Holds(const std::vector<std::string>& Names, const std::string& Name) {
  for (const std::string& n : Names) {
    if (n == Name) return true;
  }
  return false;
}

int TConnectedCommand::Run() {
  LoadSettingsAndFolders();
  // What can be checked without the database is checked before the password
  // is asked for and the connection is made: the connection's inputs (a DSN
  // file is read), then what the command itself checks.
  const TConnectionProfile profile = ConnectionProfile();
  BeforeConnect();
  Connect(profile);
  return RunConnected();
}

std::optional<int> TConnectedCommand::PanelKind() const {
  // A connection string without --kind has no kind to choose the key lookup,
  // whatever the settings file says.
  if (O.Connect && !O.Kind) return std::nullopt;
  return O.Kind ? *O.Kind : Settings.SelDB();
}

TTableKeys TConnectedCommand::Keys(const std::string& Table, const TKeyPolicy& Policy) {
  try {
    return Session.PrimaryKeys(Table, Policy, PanelKind());
  } catch (const EDatabaseError& error) {
    if (KeySourceOf(Policy.Marks, PanelKind()) != TKeySource::ServerProcedure &&
        KeySourceOf(Policy.Facts, PanelKind()) != TKeySource::ServerProcedure) {
      throw;
    }
    throw EDatabaseError(
        Localized("%1\n主キーは SQL Server 用の sp_pkeys で探しました（データベース種類 0）。"
                  "ほかのデータベースでは --kind を付けずに --connect で接続すると、"
                  "ドライバの主キー取得を使います。",
                  {error.what()}));
  }
}

void TConnectedCommand::CheckListed(const std::vector<std::string>& Tables,
                                    const std::vector<std::string>& Listed) const {
  for (const std::string& table : Tables) {
    if (!Holds(Listed, table)) {
      throw UsageError(
          Localized("接続にテーブル \"%1\" はありません（一覧: sorvane-gen tables）", {table}));
    }
  }
}

void TConnectedCommand::CheckSettingsConnection(const TConnectionInputs& Inputs) const {
  const std::string& path = Settings.IniFileName();
  if (!Settings.FileFound()) {
    if (path.empty()) {
      throw UsageError(
          Localized("接続が設定されていません: 設定ファイルがありません。--settings FILE、"
                    "--kind N とその入力、か --connect STRING で指定してください"));
    }
    throw UsageError(
        Localized("接続が設定されていません: 設定ファイル %1 がありません。--settings FILE、"
                  "--kind N とその入力、か --connect STRING で指定してください",
                  {path}));
  }
  const TKindInputs* kind = InputsOfKind(Inputs.Kind);
  std::string missing;
  if (kind == nullptr) {
    missing = Localized("データベース種類 %1 は 0 から 5 のどれでもありません",
                        {std::to_string(Inputs.Kind)});
  } else if (InputText(Inputs, kind->Needed).empty()) {
    missing = LacksInput(std::to_string(Inputs.Kind), kind->Name, kind->Needed);
  }
  if (!missing.empty()) {
    throw UsageError(
        Localized("%1 に接続が設定されていません: %2。--settings FILE、--kind N とその入力、"
                  "か --connect STRING で指定してください",
                  {path, missing}));
  }
}

TConnectionProfile TConnectedCommand::ConnectionProfile() const {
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
      throw UsageError(Localized(
          "設定ファイルでは接続文字列で接続します: 接続文字列を --connect で指定してください"));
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

void TConnectedCommand::Connect(const TConnectionProfile& Profile) {
  // The settings file's user and password go with its connection only.
  const bool fromSettings = !O.Connect && !O.Kind;
  std::string user = fromSettings ? Settings.User() : std::string();
  std::string password = fromSettings ? Settings.Pass() : std::string();
  if (O.User) user = *O.User;
  if (O.PasswordEnv) {
    const char* value = std::getenv(O.PasswordEnv->c_str());
    if (value == nullptr) {
      throw UsageError(Localized("環境変数 %1 が設定されていません", {*O.PasswordEnv}));
    }
    password = value;
  } else if (O.PasswordStdin) {
    const std::optional<std::string> line =
        ReadPassword(std::string(kProgramPrefix) + Localized("パスワード: "));
    if (!line) {
      throw UsageError(
          Localized("--password-stdin: 標準入力に行がありません（空の行は空のパスワードです）"));
    }
    password = *line;
  }
  // No dialog: the options give user and password.
  if (!Session.Connect(Profile, user, password, false)) {
    throw TExit(kDatabase, Localized("接続に失敗しました。"));
  }
}

}  // namespace gen
