// SPDX-License-Identifier: Apache-2.0
// The base of the commands that work on the database (tables, fields,
// generate): the connection of the options or the settings file, opened once
// through the generation session that the window drives too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ADOQuery.h"
#include "ADOTable.h"
#include "Command.h"
#include "ConnectionProfile.h"
#include "GenerationSession.h"

namespace gen {

class TConnectedCommand : public TCommand {
public:
  using TCommand::TCommand;

  // The settings, then the connection's inputs checked as far as they can be
  // without the database (a DSN file is read), then what the command checks
  // before the password is asked for (BeforeConnect), then the connection,
  // then the command's own work (RunConnected).
  int Run() final;

protected:
  virtual void BeforeConnect() {}
  virtual int RunConnected() = 0;

  // The kind of the database panel: it decides the key lookup, also in the
  // direct mode, as the window's kind list does; none for a connection
  // string given without --kind.
  std::optional<int> PanelKind() const;
  // The keys of Table by Policy for PanelKind(); a failing sp_pkeys names
  // the way to the driver's call.
  TTableKeys Keys(const std::string& Table, const TKeyPolicy& Policy);

  // Every one of Tables must be in the connection's table list: a name that
  // is not is the same usage error in every command.
  void CheckListed(const std::vector<std::string>& Tables,
                   const std::vector<std::string>& Listed) const;

  TADOConnection Connection;
  TADOTable Fields{Connection};
  TADOQuery Query{Connection};
  TGenerationSession Session{Connection, Fields, Query};

private:
  // The connection string of the options, or else of the settings file.
  TConnectionProfile ConnectionProfile() const;
  // The connection of the settings file must have a kind and the input that
  // the kind cannot do without; a new user's missing file has neither.
  void CheckSettingsConnection(const TConnectionInputs& Inputs) const;
  void Connect(const TConnectionProfile& Profile);
};

// Whether Names holds Name.
bool Holds(const std::vector<std::string>& Names, const std::string& Name);

}  // namespace gen
