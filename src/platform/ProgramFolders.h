// SPDX-License-Identifier: Apache-2.0
// Where the program keeps its settings file and its format templates.
//
// A portable copy (an executable whose folder holds "format/": the build tree,
// an unpacked folder) keeps both beside the executable. An installed one keeps
// them per user: the settings in $XDG_CONFIG_HOME/sorvane/sorvane.ini (default
// ~/.config), beside the secret key, and the templates in
// $XDG_DATA_HOME/sorvane/format/ (default ~/.local/share), filled from the
// templates shipped in <exe folder>/../share/sorvane/format/.
#pragma once

#include <string>

namespace platform {

// The parts of the user's environment that decide the per-user folders. An
// empty or relative XDG value counts as unset, as the XDG rules ask.
struct UserEnvironment {
  std::string ConfigHome;  // XDG_CONFIG_HOME
  std::string DataHome;    // XDG_DATA_HOME
  std::string Home;        // HOME

  // The running process's values; HOME, when it is not an absolute path,
  // comes from the user's account entry.
  static UserEnvironment FromProcess();
};

// The user's configuration folder of the program, without a final "/";
// empty when neither XDG_CONFIG_HOME nor HOME is an absolute path.
std::string UserConfigFolder(const UserEnvironment& Env);
// The user's data folder of the program, the same way from XDG_DATA_HOME.
std::string UserDataFolder(const UserEnvironment& Env);

// Makes Folder and every missing folder above it with mode 0700 and sets
// Folder itself to 0700. False when it cannot be made or is no folder.
bool MakePrivateFolder(const std::string& Folder);

// Whether Path names a folder (a link to one included).
bool IsFolder(const std::string& Path);

enum class FolderMode { Portable, Installed };

struct ProgramFolders {
  FolderMode Mode = FolderMode::Portable;
  // The settings file's full path.
  std::string SettingsFile;
  // The folder that holds the settings file (installed only).
  std::string SettingsFolder;
  // The folder the format list reads, ending in "/".
  std::string FormatFolder;
  // The shipped templates that fill FormatFolder, ending in "/" (installed only).
  std::string ShippedFormatFolder;
  // What went wrong while the folders were made and filled, for the user;
  // empty when nothing did.
  std::string Problem;
};

// Whether the program whose executable is ExePath is a portable copy (its
// folder holds "format/") or an installed one.
FolderMode ProgramFolderMode(const std::string& ExePath);

// Decides where the program whose executable is ExePath keeps its files.
// Makes nothing.
ProgramFolders LocateProgramFolders(const std::string& ExePath, const UserEnvironment& Env);

// LocateProgramFolders, then, for an installed program, makes the settings
// folder and PrepareFormatFolder. Problem tells what failed.
ProgramFolders PrepareProgramFolders(const std::string& ExePath, const UserEnvironment& Env);

// For an installed program: makes the user's format folder when missing and
// copies into it the shipped templates it has not had yet. Returns the
// problem text (empty when there is none). Nothing to do for a portable copy.
std::string PrepareFormatFolder(const ProgramFolders& Folders);

// The name of the list, in the user's format folder, of the shipped
// templates already copied there.
extern const char kShippedListName[];

// Copies every shipped template of ShippedFolder (ending in "/") that the
// list kShippedListName of UserFolder (ending in "/") does not name yet, and
// adds its name to that list. A file of the user is never overwritten (a
// name the user already has counts as copied), and a name on the list is
// never copied again, so a template the user deleted stays deleted. Each
// file is written whole before it appears under its name. Returns the
// problem text; a missing ShippedFolder is none.
std::string FillUserFormats(const std::string& ShippedFolder, const std::string& UserFolder);

}  // namespace platform
