// SPDX-License-Identifier: Apache-2.0
#include "TerminationSignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the live object's pipe; -1 while there is none.
volatile std::sig_atomic_t WakeFd = -1;

// A signal handler may only do async-signal-safe work: it wakes the event
// loop, which closes the windows.
extern "C" void OnTerminationSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(WakeFd, &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  static_assert(sizeof(Signals) / sizeof(Signals[0]) == SignalCount);
  // Without the pipe the signals keep their default action: the program
  // still runs, it only ends at once when it is terminated.
  if (pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    FPipe[0] = FPipe[1] = -1;
    return;
  }
  WakeFd = FPipe[1];
  FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
  const int readFd = FPipe[0];
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [readFd] {
    char bytes[64];
    while (read(readFd, bytes, sizeof bytes) > 0) {
    }
    QApplication::closeAllWindows();
  });

  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < SignalCount; ++i) {
    FInstalled[i] = sigaction(Signals[i], &action, &FPrevious[i]) == 0;
  }
}

TerminationSignals::~TerminationSignals() {
  for (int i = 0; i < SignalCount; ++i) {
    if (FInstalled[i]) sigaction(Signals[i], &FPrevious[i], nullptr);
  }
  FNotifier.reset();
  if (FPipe[0] >= 0) {
    WakeFd = -1;
    close(FPipe[0]);
    close(FPipe[1]);
  }
}
