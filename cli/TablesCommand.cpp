// SPDX-License-Identifier: Apache-2.0
#include "Commands.h"

namespace gen {

// Writes the session's table names in one go, each ended by a newline.
int TTablesCommand::RunConnected() {
  std::vector<std::string> names;
  Session.TableNames(names);
  std::string out;
  for (const std::string& name : names) out += name + '\n';
  WriteOut(out);
  return kDone;
}

}  // namespace gen
