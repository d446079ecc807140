// SPDX-License-Identifier: Apache-2.0
// The password of --password-stdin: at a terminal it is asked for on standard
// error and typed without echo; otherwise it is the first line of standard
// input.
#pragma once

#include <optional>
#include <string>

namespace gen {

// The first line of standard input without its line end (LF or CR LF); a
// last line without one counts. At a terminal, first turns echo off and
// writes Prompt to standard error, and gives the terminal its settings back
// afterwards, on a termination signal too (see SignalCleanup.h). Nothing when
// standard input ends before a line, or cannot be read.
std::optional<std::string> ReadPassword(const std::string& Prompt);

}  // namespace gen
