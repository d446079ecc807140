// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <csignal>
#include <memory>

class QSocketNotifier;

// Closes the program's windows when it is asked to end: SIGTERM (the session
// logs out or shuts down, `kill`), SIGINT (Ctrl+C in its terminal) and SIGHUP
// (its terminal is closed). The windows close as if the user had closed them,
// so the main window saves its settings and the program ends normally. While
// the object lives those signals are handled this way; its destructor puts
// back the handlers it replaced. Make one, after the application object.
class TerminationSignals {
public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
  static constexpr int SignalCount = 3;

  int FPipe[2] = {-1, -1};  // the handler writes a byte, the event loop reads it
  std::unique_ptr<QSocketNotifier> FNotifier;
  struct sigaction FPrevious[SignalCount] = {};
  bool FInstalled[SignalCount] = {};
};
