// SPDX-License-Identifier: Apache-2.0
#include "ErrorOutput.h"

#include <cstdio>

namespace gen {

// Sends messages and a one-line progress display to standard error; a single flag remembers
// whether that display is on screen, so that a message can erase it first.
const char kProgramPrefix[] = "sorvane-gen: ";

namespace {

bool gProgressShown = false;

void Put(const std::string& Text) {
  std::fwrite(Text.data(), 1, Text.size(), stderr);
}

}  // namespace

void Say(const std::string& Text) {
  ClearProgress();
  std::string out;
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t end = Text.find('\n', start);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty line gets the name without its blank.
    out += line.empty() ? std::string(kProgramPrefix, sizeof kProgramPrefix - 2)
                        : kProgramPrefix + line;
    out += '\n';
    // When the last line has no LF, end is Text.size(), so start passes it and the loop stops.
    // "a\n" gives one line: end is 1, start becomes 2.
    start = end + 1;
  }
  Put(out);
  std::fflush(stderr);
}

void ShowProgress(const std::string& Text) {
  Put("\r\x1b[K" + (kProgramPrefix + Text));
  std::fflush(stderr);
  gProgressShown = true;
}

void ClearProgress() {
  if (!gProgressShown) return;
  Put("\r\x1b[K");
  std::fflush(stderr);
  gProgressShown = false;
}

}  // namespace gen
