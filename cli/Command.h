// SPDX-License-Identifier: Apache-2.0
// The base of sorvane-gen's commands: the exit statuses, the settings file
// and program folders as the window has them after its start, and the format
// list loaded from the format folder with the formats the options choose.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "GenOptions.h"
#include "ProgramFolders.h"
#include "Unitini.h"

namespace gen {

// check ends with kProblems when it lists a problem.
enum ExitStatus { kDone = 0, kBadUsage = 1, kProblems = 1, kDatabase = 2, kFile = 3 };

// A failure that ends the program with Status; what() goes to standard error.
class TExit : public std::runtime_error {
public:
  TExit(ExitStatus Status, const std::string& Text) : std::runtime_error(Text), FStatus(Status) {}
  ExitStatus Status() const { return FStatus; }

private:
  ExitStatus FStatus;
};

// Writes Text to standard output; a failure is a file error.
void WriteOut(const std::string& Text);

// One command of the command line, run once.
class TCommand {
public:
  explicit TCommand(const Options& Options) : O(Options) {}
  virtual ~TCommand() = default;
  TCommand(const TCommand&) = delete;
  TCommand& operator=(const TCommand&) = delete;

  // Runs the command; the exit status, or an exception.
  virtual int Run() = 0;

protected:
  // The program folders and the settings file, read (never written).
  void LoadSettingsAndFolders();

  // Loads every template of the format folder. One that cannot be read keeps
  // its place in the list, and its error is kept for the commands that need
  // it; the body lines a template drops are kept to be said where its body is
  // read.
  void LoadFormats();
  bool Readable(std::size_t Entry) const { return Unreadable[Entry].empty(); }
  // A chosen format that could not be read ends the run, naming its file.
  void CheckReadable(const std::vector<bool>& Ticked) const;
  // The positions of the chosen formats, as ticks of the format list: those
  // of --format, else the window's ticks of the settings file; at least one.
  std::vector<bool> ChosenFormats() const;
  // The positions of the formats that --format names, and with AlsoNames
  // those that the words after the command word name.
  std::vector<bool> NamedFormats(bool AlsoNames) const;

  const Options& O;
  platform::ProgramFolders Folders;
  TIni_Main Settings;
  std::string FormatFolder;  // ending in "/"
  std::vector<std::string> Titles;
  std::vector<std::string> FileNames;
  std::vector<std::string> Unreadable;  // by position: the error of a template not read, or ""
  std::vector<std::string> Dropped;     // by position: the message of body lines dropped, or ""

private:
  // The position of the format that Name names: its position (from 1) or
  // file name, else its title, which only one format may have.
  std::size_t FormatNamed(const std::string& Name) const;
};

}  // namespace gen
