// SPDX-License-Identifier: Apache-2.0
// What a termination signal (SIGINT, SIGTERM, SIGHUP) undoes before the
// program ends of it: the temporary output files being written are removed and
// a terminal whose echo was turned off gets its settings back. Then the
// signal ends the program with its usual status.
#pragma once

#include <termios.h>

#include <csignal>
#include <string>

namespace gen {

// Installs the handlers; a signal ignored at start stays ignored.
void InstallSignalCleanup();

// Holds the termination signals back while it lives, so that making a file or
// changing the terminal and recording it for the handlers happen as one step.
class TSignalsHeld {
public:
  TSignalsHeld();
  ~TSignalsHeld();
  TSignalsHeld(const TSignalsHeld&) = delete;
  TSignalsHeld& operator=(const TSignalsHeld&) = delete;

private:
  sigset_t FBefore;
};

// The files Prefix followed by each number from First up to End (not
// included) are removed on a signal: the temporary files of a batch. False
// when Prefix is too long to keep. Call with the signals held.
bool RemoveNumberedOnSignal(const std::string& Prefix, unsigned long First, unsigned long End);
// No numbered files to remove any more. Call with the signals held.
void ForgetNumberedToRemove();

// The terminal on Descriptor gets Settings back on a signal. Call with the
// signals held.
void RestoreOnSignal(int Descriptor, const termios& Settings);
// No terminal to restore any more. Call with the signals held.
void ForgetTerminalToRestore();

}  // namespace gen
