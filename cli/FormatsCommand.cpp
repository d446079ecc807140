// SPDX-License-Identifier: Apache-2.0
#include "Commands.h"
#include "ErrorOutput.h"

namespace gen {

// The formats that could be read, at their places in the list; the others
// are named on standard error, and make it a file error.
int TFormatsCommand::Run() {
  LoadSettingsAndFolders();
  LoadFormats();
  std::string out;
  for (std::size_t i = 0; i < Titles.size(); ++i) {
    if (!Readable(i)) continue;
    out += std::to_string(i + 1) + '\t' + FileNames[i] + '\t' + Titles[i] + '\n';
  }
  WriteOut(out);
  bool failed = false;
  for (std::size_t i = 0; i < Titles.size(); ++i) {
    if (!Readable(i)) Say(Unreadable[i]);
    failed = failed || !Readable(i);
  }
  return failed ? kFile : kDone;
}

}  // namespace gen
