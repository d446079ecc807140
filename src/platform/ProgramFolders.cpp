// SPDX-License-Identifier: Apache-2.0
#include "ProgramFolders.h"

#include "FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "Localized.h"
#include "WholeFile.h"
#include "WildcardMask.h"

namespace platform {

// The name does not end in ".txt", so the list itself does not match the template mask. The extern
// declaration in the header gives this constant its external linkage.
const char kShippedListName[] = ".shipped";

namespace {

// The problems of preparing the folders, each followed by its path.
std::string SettingsFolderFailed(const std::string& Path) {
  return Localized("設定フォルダを作成できませんでした。\n%1", {Path});
}
std::string FormatFolderFailed(const std::string& Path) {
  return Localized("フォーマットフォルダを作成できませんでした。\n%1", {Path});
}
std::string FormatFolderUnreadable(const std::string& Path) {
  return Localized("フォーマットフォルダを読み込めませんでした。\n%1", {Path});
}
std::string CopyFailed(const std::string& Path) {
  return Localized("フォーマットテキストをコピーできませんでした。\n%1", {Path});
}
std::string ListFailed(const std::string& Path) {
  return Localized("フォーマットフォルダに書き込めませんでした。\n%1", {Path});
}

class Directory {
public:
  // A failed open leaves a null pointer and the errno of opendir, which ShippedNames reads right
  // after construction.
  explicit Directory(const std::string& Path) : FDir(::opendir(Path.c_str())) {}
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() {
    if (FDir != nullptr) ::closedir(FDir);
  }
  DIR* Get() const { return FDir; }

private:
  DIR* FDir;
};

bool IsAbsolute(const std::string& Path) {
  return !Path.empty() && Path[0] == '/';
}

// A lone "/" is kept, since removing it would turn the root into an empty path.
std::string WithoutFinalSlashes(std::string Path) {
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  return Path;
}

// The program's folder below an XDG base folder: the variable's value when it
// is absolute, else Fallback below HOME.
std::string BaseFolder(const std::string& Value, const std::string& Home, const char* Fallback) {
  if (IsAbsolute(Value)) return WithoutFinalSlashes(Value) + "/sorvane";
  // An empty result means that there is no usable base folder; callers test for it before they
  // append file names.
  if (!IsAbsolute(Home)) return std::string();
  return WithoutFinalSlashes(Home) + Fallback;
}

std::string Variable(const char* Name) {
  const char* value = std::getenv(Name);
  return value != nullptr ? std::string(value) : std::string();
}

// Makes every missing folder of Path with mode 0700, leaving existing ones alone.
bool MakeFolders(const std::string& Path) {
  if (IsFolder(Path)) return true;
  if (::access(Path.c_str(), F_OK) == 0) return false;  // something else stands there
  std::size_t slash = Path.find_last_of('/');
  // Parents are made first: for /a/b/c with only /a present, the calls go up to /a and then make
  // /a/b and /a/b/c. The test for slash > 0 ends the climb below the root.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(Path.substr(0, slash))) {
    return false;
  }
  // EEXIST is accepted because another process may have made the folder since the check above; the
  // last line then confirms that it is a folder.
  if (::mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsFolder(Path);
}

// The folder part of Path, without its last "/" (empty when there is none).
std::string FolderOf(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  return slash == std::string::npos ? std::string() : Path.substr(0, slash);
}

// Path with the extension of its file name replaced by Extension, or with
// Extension appended when the name has none.
std::string ChangeFileExt(const std::string& Path, const std::string& Extension) {
  const std::size_t slash = Path.rfind('/');
  const std::size_t dot = Path.rfind('.');
  // A dot before the last slash belongs to a folder name: /opt/v1.2/sorvane with ".ini" becomes
  // /opt/v1.2/sorvane.ini.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return Path + Extension;
  }
  return Path.substr(0, dot) + Extension;
}

// Empty text is ignored, so the result of a step can be passed in directly whether or not it
// failed.
void AddProblem(std::string& Problems, const std::string& Text) {
  if (Text.empty()) return;
  if (!Problems.empty()) Problems += '\n';
  Problems += Text;
}

// A single write may take only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from running
// forever.
bool WriteAll(int Fd, const std::string& Bytes) {
  std::size_t done = 0;
  while (done < Bytes.size()) {
    ssize_t n = ::write(Fd, Bytes.data() + done, Bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A new file in Folder (ending in "/") holding Bytes, under a hidden name that
// no template mask matches; its path, or empty when it could not be written
// whole. The mode of a new file of the user (0666 less the umask) applies.
std::string WriteTemporaryFile(const std::string& Folder, const std::string& Bytes) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The process number separates running programs and the counter separates calls in one of
    // them. A leftover file with the same name makes the open fail with EEXIST, and the next
    // number is tried.
    const std::string path =
        Folder + ".shipped-copy." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.Get() < 0 && errno == EEXIST) continue;
    if (fd.Get() < 0) return std::string();
    // The bytes are flushed before the caller gives the file its final name, so that name does not
    // appear ahead of the contents.
    bool ok = WriteAll(fd.Get(), Bytes) && ::fsync(fd.Get()) == 0;
    // Close stands first so that it runs even after a failed write; its own failure also makes the
    // file count as not written.
    ok = fd.Close() && ok;
    if (ok) return path;
    ::unlink(path.c_str());
    return std::string();
  }
  return std::string();
}

enum class PlaceResult { Placed, Exists, Failed };

// Gives the file at Temporary the name Target unless Target exists.
PlaceResult PlaceWithoutReplacing(const std::string& Temporary, const std::string& Target) {
  // A file that appears under Target after the caller's check makes this fail with EEXIST instead
  // of being replaced.
  if (::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) == 0) {
    return PlaceResult::Placed;
  }
  PlaceResult result = errno == EEXIST ? PlaceResult::Exists : PlaceResult::Failed;
  if (result == PlaceResult::Failed && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the no-replace rename: a hard link never replaces either.
    if (::link(Temporary.c_str(), Target.c_str()) == 0) {
      // After the link both names refer to the same file, so removing the temporary name below
      // leaves the target in place.
      result = PlaceResult::Placed;
    } else if (errno == EEXIST) {
      result = PlaceResult::Exists;
    }
  }
  ::unlink(Temporary.c_str());  // gone already after a rename
  return result;
}

// The shipped templates of Folder, sorted by their bytes. Missing is true
// when there is no such folder.
bool ShippedNames(const std::string& Folder, std::vector<std::string>& Names, bool& Missing) {
  Names.clear();
  Directory dir(Folder);
  // The constructor's errno has to be read here, before another call can change it.
  Missing = dir.Get() == nullptr && (errno == ENOENT || errno == ENOTDIR);
  if (dir.Get() == nullptr) return false;
  const WildcardMask mask("*.txt");
  // A null from readdir means either the end or an error, and only errno tells them apart. It is
  // cleared before every call because the stat in the loop may set it.
  errno = 0;
  while (const dirent* entry = ::readdir(dir.Get())) {
    const std::string name = entry->d_name;
    struct stat info {};
    // A name that cannot stand on a line of the list is not copied.
    if (name.find_first_of("\r\n") == std::string::npos && mask.Matches(name) &&
        ::stat((Folder + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      Names.push_back(name);
    }
    errno = 0;
  }
  if (errno != 0) return false;
  std::sort(Names.begin(), Names.end());
  return true;
}

// Accepts "\r\n" ends, empty lines and a last line without a line break, so a list edited by hand
// still reads correctly. Empty text gives an empty set.
std::set<std::string> ParseList(const std::string& Text) {
  std::set<std::string> names;
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t end = Text.find('\n', start);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.insert(line);
    start = end + 1;
  }
  return names;
}

// Replaces the file at Path with Bytes, atomically.
bool ReplaceFile(const std::string& Folder, const std::string& Path, const std::string& Bytes) {
  // The temporary file is made in Folder, which must be on the same file system as Path, because
  // rename cannot cross from one to another.
  const std::string temporary = WriteTemporaryFile(Folder, Bytes);
  if (temporary.empty()) return false;
  if (::rename(temporary.c_str(), Path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool IsFolder(const std::string& Path) {
  struct stat info {};
  return ::stat(Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

UserEnvironment UserEnvironment::FromProcess() {
  UserEnvironment env{Variable("XDG_CONFIG_HOME"), Variable("XDG_DATA_HOME"), Variable("HOME")};
  // A relative HOME is dropped, not resolved. If the account lookup fails too, Home stays empty
  // and the folder functions can rely only on absolute XDG values.
  if (!IsAbsolute(env.Home)) {
    env.Home.clear();
    struct passwd entry {};
    struct passwd* found = nullptr;
    // Holds the strings that entry points into, so it has to live until pw_dir has been copied
    // into Home.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
      env.Home = found->pw_dir;
    }
  }
  return env;
}

std::string UserConfigFolder(const UserEnvironment& Env) {
  return BaseFolder(Env.ConfigHome, Env.Home, "/.config/sorvane");
}

std::string UserDataFolder(const UserEnvironment& Env) {
  return BaseFolder(Env.DataHome, Env.Home, "/.local/share/sorvane");
}

bool MakePrivateFolder(const std::string& Folder) {
  if (Folder.empty() || !MakeFolders(Folder)) return false;
  struct stat info {};
  // lstat does not follow a link, so a link to a folder, which MakeFolders accepts, gives false
  // here.
  if (::lstat(Folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // The mask includes the set-ID and sticky bits, so a mode such as 02700 also counts as different
  // and is reset.
  if ((info.st_mode & 07777) != 0700 && ::chmod(Folder.c_str(), 0700) != 0) return false;
  return true;
}

namespace {

std::string ExeFolderOf(const std::string& ExePath) {
  std::string exeFolder = FolderOf(ExePath);
  if (exeFolder.empty() || exeFolder.back() != '/') exeFolder += '/';
  return exeFolder;
}

}  // namespace

FolderMode ProgramFolderMode(const std::string& ExePath) {
  return IsFolder(ExeFolderOf(ExePath) + "format") ? FolderMode::Portable : FolderMode::Installed;
}

ProgramFolders LocateProgramFolders(const std::string& ExePath, const UserEnvironment& Env) {
  ProgramFolders folders;
  const std::string exeFolder = ExeFolderOf(ExePath);
  if (ProgramFolderMode(ExePath) == FolderMode::Portable) {
    folders.Mode = FolderMode::Portable;
    folders.SettingsFile = ChangeFileExt(ExePath, ".ini");
    folders.FormatFolder = exeFolder + "format/";
    return folders;
  }
  folders.Mode = FolderMode::Installed;
  folders.SettingsFolder = UserConfigFolder(Env);
  if (!folders.SettingsFolder.empty()) {
    folders.SettingsFile = folders.SettingsFolder + "/sorvane.ini";
  }
  const std::string data = UserDataFolder(Env);
  if (!data.empty()) folders.FormatFolder = data + "/format/";
  folders.ShippedFormatFolder =
      std::filesystem::path(exeFolder + "../share/sorvane/format/").lexically_normal().string();
  return folders;
}

ProgramFolders PrepareProgramFolders(const std::string& ExePath, const UserEnvironment& Env) {
  ProgramFolders folders = LocateProgramFolders(ExePath, Env);
  if (folders.Mode != FolderMode::Installed) return folders;
  if (!MakePrivateFolder(folders.SettingsFolder)) {
    AddProblem(folders.Problem, SettingsFolderFailed(folders.SettingsFolder.empty()
                                                         ? std::string("~/.config/sorvane")
                                                         : folders.SettingsFolder));
  }
  AddProblem(folders.Problem, PrepareFormatFolder(folders));
  return folders;
}

std::string PrepareFormatFolder(const ProgramFolders& Folders) {
  if (Folders.Mode != FolderMode::Installed) return std::string();
  if (Folders.FormatFolder.empty()) {
    return FormatFolderFailed("~/.local/share/sorvane/format");
  }
  const std::string folder = WithoutFinalSlashes(Folders.FormatFolder);
  if (!MakeFolders(folder)) return FormatFolderFailed(folder);
  if (Directory(folder).Get() == nullptr) return FormatFolderUnreadable(folder);
  return FillUserFormats(Folders.ShippedFormatFolder, Folders.FormatFolder);
}

std::string FillUserFormats(const std::string& ShippedFolder, const std::string& UserFolder) {
  std::vector<std::string> shipped;
  bool missing = false;
  if (!ShippedNames(ShippedFolder, shipped, missing)) {
    return missing ? std::string() : FormatFolderUnreadable(WithoutFinalSlashes(ShippedFolder));
  }

  const std::string listPath = UserFolder + kShippedListName;
  std::string listText;
  // Without the list every template would come back, the deleted ones too.
  if (ReadWholeFile(listPath, listText) == ReadResult::Failed) {
    return FormatFolderUnreadable(listPath);
  }
  std::set<std::string> copied = ParseList(listText);

  std::string problems;
  bool changed = false;
  for (const std::string& name : shipped) {
    if (copied.count(name) != 0) continue;
    const std::string target = UserFolder + name;
    struct stat info {};
    bool done = false;
    if (::lstat(target.c_str(), &info) == 0) {
      done = true;  // the user's own file of that name stays
    } else if (errno == ENOENT) {
      std::string bytes;
      if (ReadWholeFile(ShippedFolder + name, bytes) == ReadResult::Read) {
        const std::string temporary = WriteTemporaryFile(UserFolder, bytes);
        done =
            !temporary.empty() && PlaceWithoutReplacing(temporary, target) != PlaceResult::Failed;
      }
    }
    if (done) {
      copied.insert(name);
      changed = true;
    } else {
      AddProblem(problems, CopyFailed(target));  // tried again at the next start
    }
  }

  if (changed) {
    std::string text;
    for (const std::string& name : copied) text += name + "\n";
    if (!ReplaceFile(UserFolder, listPath, text)) AddProblem(problems, ListFailed(listPath));
  }
  return problems;
}

}  // namespace platform
