// SPDX-License-Identifier: Apache-2.0
// The commands of sorvane-gen, one class each, and the choice among them by
// the command word.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "ConnectedCommand.h"

namespace gen {

// formats: the formats that could be read, at their places in the list.
class TFormatsCommand : public TCommand {
public:
  using TCommand::TCommand;
  int Run() override;
};

// check: the problems of the chosen formats, as the format editor lists them.
class TCheckCommand : public TCommand {
public:
  using TCommand::TCommand;
  int Run() override;
};

// tables: the tables and views of the connection.
class TTablesCommand : public TConnectedCommand {
public:
  using TConnectedCommand::TConnectedCommand;

protected:
  int RunConnected() override;
};

// fields: the field rows of a table as the window lists them, with --long
// the facts of each field.
class TFieldsCommand : public TConnectedCommand {
public:
  using TConnectedCommand::TConnectedCommand;

protected:
  int RunConnected() override;
};

// generate: the text of the chosen formats for tables, as the window's run
// writes it.
class TGenerateCommand : public TConnectedCommand {
public:
  using TConnectedCommand::TConnectedCommand;

protected:
  void BeforeConnect() override;
  int RunConnected() override;

private:
  // The inputs of a run over Table, read from the database.
  TRunInputs TableInputs(const std::string& Table);
  // The text of the chosen formats for Inputs. Touches neither the session
  // nor the connection, so it runs beside the reading of the next table.
  std::string TableText(const TRunInputs& Inputs) const;

  std::vector<bool> FTicked;  // the chosen formats
  bool FWritesKeys = false;   // a chosen format writes ###KEY# or has [KEY] lines
};

// The command that O.Command names.
std::unique_ptr<TCommand> MakeCommand(const Options& O);

}  // namespace gen
