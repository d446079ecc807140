// SPDX-License-Identifier: Apache-2.0
#include "Commands.h"
#include "ErrorOutput.h"
#include "TemplateCheck.h"
#include "TemplateReader.h"
#include "UnitMkSql.h"

namespace gen {

// The problems of the chosen formats (all of them when none is chosen) as
// the format editor lists them, one a line as FILE:LINE: text. A format
// that cannot be read is named on standard error, and is a file error.
int TCheckCommand::Run() {
  LoadSettingsAndFolders();
  LoadFormats();
  std::vector<bool> ticked(Titles.size(), true);
  if (!O.Names.empty() || !O.Formats.empty()) ticked = NamedFormats(true);
  std::string out;
  bool failed = false;
  for (std::size_t i = 0; i < Titles.size(); ++i) {
    if (!ticked[i]) continue;
    std::string bytes;
    try {
      if (!Readable(i)) throw TExit(kFile, Unreadable[i]);
      bytes = platform::ReadFileBytes(FormatFolder + LoadedFormatFiles()[i]);
    } catch (const std::exception& error) {
      Say(error.what());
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

}  // namespace gen
