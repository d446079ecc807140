// SPDX-License-Identifier: Apache-2.0
// What sorvane-gen writes to standard error: messages whose every line starts
// with the program's name, and the progress line of a long run on a terminal,
// which a message never runs into.
#pragma once

#include <string>

namespace gen {

// The start of every line on standard error.
extern const char kProgramPrefix[];

// Writes Text to standard error, each of its lines (LF or CR LF ends, a last
// line without one too) after kProgramPrefix. A progress line is cleared
// first.
void Say(const std::string& Text);

// Shows Text as the progress line, in place of the one before.
void ShowProgress(const std::string& Text);

// Clears the progress line, if one is shown.
void ClearProgress();

}  // namespace gen
