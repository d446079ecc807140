// SPDX-License-Identifier: Apache-2.0
#include "Command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "ErrorOutput.h"
#include "Localized.h"
#include "TemplateReader.h"
#include "TextEncoding.h"
#include "UnitMkSql.h"

namespace gen {

namespace {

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
  // An empty path must stay empty: its parent joined with the name would give the relative path
  // "sorvane", resolved against the current directory.
  if (path.empty()) return path;
  return (std::filesystem::path(path).parent_path() / "sorvane").string();
}

}  // namespace

void WriteOut(const std::string& Text) {
  // stdout is buffered, so fwrite can accept text that a full disk later refuses; the flush brings
  // that failure out while it can still change the exit status.
  if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size() || std::fflush(stdout) != 0) {
    throw TExit(kFile, Localized("標準出力に書き込めませんでした。"));
  }
}

// Must run before LoadFormats, which falls back on Folders, and before ChosenFormats, which reads
// the ticks from Settings.
void TCommand::LoadSettingsAndFolders() {
  Folders = platform::PrepareProgramFolders(WindowExecutablePath(),
                                            platform::UserEnvironment::FromProcess());
  Say(Folders.Problem);
  Settings.SetIniFileName(O.SettingsFile ? *O.SettingsFile : Folders.SettingsFile);
  Settings.SetAutoSave(false);  // the window's file is only read
  if (O.SettingsFile) {
    std::error_code error;
    // Tested first because the next test also fails for a folder and would report it as missing.
    if (std::filesystem::is_directory(*O.SettingsFile, error)) {
      throw TExit(kFile, Localized("設定ファイルがフォルダです（ファイルを指定してください）: %1",
                                   {*O.SettingsFile}));
    }
    if (!std::filesystem::is_regular_file(*O.SettingsFile, error)) {
      throw TExit(kFile, Localized("設定ファイルがありません: %1", {*O.SettingsFile}));
    }
  }
  Settings.Load();
}

void TCommand::LoadFormats() {
  std::string folder = O.FormatsDir ? *O.FormatsDir : Folders.FormatFolder;
  // File names are appended directly, so "fmt" must become "fmt/". An empty folder stays empty,
  // since a slash would turn it into the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (O.FormatsDir && !platform::IsFolder(folder)) {
    std::error_code error;
    // Tests the path as it was given: with the added slash a plain file would look absent and get
    // the other message.
    if (std::filesystem::exists(*O.FormatsDir, error)) {
      throw TExit(kFile,
                  Localized("フォーマットフォルダがファイルです（フォルダを指定してください）: %1",
                            {*O.FormatsDir}));
    }
    throw TExit(kFile, Localized("フォーマットフォルダがありません: %1", {*O.FormatsDir}));
  }
  FormatFolder = folder;
  Titles.clear();
  Unreadable.clear();
  Dropped.clear();
  LoadFormatTableReporting(
      folder,
      [this](const std::string& Title) {
        // Titles, Unreadable and Dropped grow together, so the position returned here (0 for the
        // first title) is a valid index into all three for the later callbacks.
        Titles.push_back(Title);
        Unreadable.emplace_back();
        Dropped.emplace_back();
        return static_cast<int32_t>(Titles.size() - 1);
      },
      [](const std::string& Text) { Say(Text); },
      [this](int32_t Entry, const std::string& Text) {
        Dropped[static_cast<std::size_t>(Entry)] = Text;
      },
      [this](int32_t Entry, const platform::FileReadError& Error) {
        Unreadable[static_cast<std::size_t>(Entry)] = Error.what();
      });
  // The loader's own listing, shown as UTF-8 as the loader shows names.
  FileNames.clear();
  // FormatNamed uses one index for FileNames and Titles, so both must keep the loader's order.
  // TCheckCommand opens files by the loader's unconverted names, not by these.
  for (const std::string& name : LoadedFormatFiles()) {
    FileNames.push_back(platform::FileTextToUtf8(name));
  }
}

void TCommand::CheckReadable(const std::vector<bool>& Ticked) const {
  std::string errors;
  for (std::size_t i = 0; i < Ticked.size(); ++i) {
    if (Ticked[i] && !Readable(i)) errors += (errors.empty() ? "" : "\n") + Unreadable[i];
  }
  if (!errors.empty()) throw TExit(kFile, errors);
}

std::vector<bool> TCommand::ChosenFormats() const {
  if (!O.Formats.empty()) return NamedFormats(false);
  const std::vector<bool> ticked = FormatTicks(Settings.Format(), Titles.size());
  // Also true for an empty list, so a run with no templates loaded ends here as well.
  if (std::none_of(ticked.begin(), ticked.end(), [](bool Ticked) { return Ticked; })) {
    throw UsageError(Localized(
        "フォーマットが選ばれていません。--format NAME で指定するか（繰り返せます。"
        "一覧: sorvane-gen formats）、ウィンドウでフォーマットにチェックを付けてください"));
  }
  return ticked;
}

std::vector<bool> TCommand::NamedFormats(bool AlsoNames) const {
  std::vector<bool> ticked(Titles.size(), false);
  // Ticks follow the list's order, not the options': of four formats, "3" then "1" gives true,
  // false, true, false. A repeated name changes nothing.
  for (const std::string& name : O.Formats) ticked[FormatNamed(name)] = true;
  if (AlsoNames) {
    for (const std::string& name : O.Names) ticked[FormatNamed(name)] = true;
  }
  return ticked;
}

std::size_t TCommand::FormatNamed(const std::string& Name) const {
  std::vector<std::size_t> titled;
  for (std::size_t i = 0; i < Titles.size(); ++i) {
    // A position or file name wins at once, while titles wait for the end of the list: if the
    // first format is titled "2", the name "2" still picks the second. Positions are compared as
    // text, so "02" is not position 2.
    if (std::to_string(i + 1) == Name || FileNames[i] == Name) return i;
    if (Readable(i) && Titles[i] == Name) titled.push_back(i);
  }
  if (titled.size() == 1) return titled.front();
  if (titled.size() > 1) {
    std::string files;
    for (std::size_t i : titled) files += (files.empty() ? "" : ", ") + FileNames[i];
    throw UsageError(
        Localized("題名 \"%1\" のフォーマットが %2 個あります（%3）。ファイル名か位置で"
                  "1つを選んでください",
                  {Name, std::to_string(titled.size()), files}));
  }
  std::string unread;
  // Nothing matched, but an unread template may carry the wanted title, so the message lists those
  // files.
  for (std::size_t i = 0; i < Titles.size(); ++i) {
    if (!Readable(i)) unread += (unread.empty() ? "" : ", ") + FileNames[i];
  }
  if (unread.empty()) throw UsageError(Localized("フォーマット一覧に \"%1\" はありません", {Name}));
  throw UsageError(
      Localized("フォーマット一覧に \"%1\" はありません（読み込めなかったテンプレートの題名は"
                "わかりません: %2）",
                {Name, unread}));
}

}  // namespace gen
