// SPDX-License-Identifier: Apache-2.0
#include "SignalCleanup.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <cstring>

namespace gen {

namespace {

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler undoes; only changed with the signals held, so the
// handler never sees half of a change.
char gNumberedPrefix[PATH_MAX];
unsigned long gNumberedFirst = 0;
unsigned long gNumberedEnd = 0;
termios gTerminalSettings;
int gTerminal = -1;

sigset_t TerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kSignals) sigaddset(&signals, signal);
  return signals;
}

// Removes Prefix followed by each number of [First, End), the name made in a
// buffer of its own: no allocation, no library call but unlink.
void RemoveNumbered(const char* Prefix, unsigned long First, unsigned long End) {
  char path[PATH_MAX + 24];
  std::size_t length = 0;
  while (Prefix[length] != '\0') {
    path[length] = Prefix[length];
    ++length;
  }
  for (unsigned long number = First; number < End; ++number) {
    char digits[24];
    std::size_t count = 0;
    unsigned long rest = number;
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    std::size_t at = length;
    while (count > 0) path[at++] = digits[--count];
    path[at] = '\0';
    ::unlink(path);
  }
}

// Only async-signal-safe calls: tcsetattr, unlink, sigaction, sigprocmask,
// raise, _exit.
extern "C" void OnTerminationSignal(int Signal) {
  if (gTerminal >= 0) ::tcsetattr(gTerminal, TCSANOW, &gTerminalSettings);
  if (gNumberedPrefix[0] != '\0') RemoveNumbered(gNumberedPrefix, gNumberedFirst, gNumberedEnd);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(Signal, &standard, nullptr);
  sigset_t signal;
  sigemptyset(&signal);
  sigaddset(&signal, Signal);
  ::sigprocmask(SIG_UNBLOCK, &signal, nullptr);
  ::raise(Signal);
  ::_exit(128 + Signal);  // not reached: the default action ends the program
}

}  // namespace

void InstallSignalCleanup() {
  struct sigaction handler {};
  handler.sa_handler = OnTerminationSignal;
  handler.sa_mask = TerminationSignals();  // one cleanup at a time
  for (const int signal : kSignals) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &handler, nullptr);
  }
}

TSignalsHeld::TSignalsHeld() {
  const sigset_t signals = TerminationSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, &FBefore);
}

TSignalsHeld::~TSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &FBefore, nullptr);
}

bool RemoveNumberedOnSignal(const std::string& Prefix, unsigned long First, unsigned long End) {
  if (Prefix.empty() || Prefix.size() >= sizeof gNumberedPrefix) return false;
  std::memcpy(gNumberedPrefix, Prefix.c_str(), Prefix.size() + 1);
  gNumberedFirst = First;
  gNumberedEnd = End;
  return true;
}

void ForgetNumberedToRemove() {
  gNumberedPrefix[0] = '\0';
  gNumberedFirst = gNumberedEnd = 0;
}

void RestoreOnSignal(int Descriptor, const termios& Settings) {
  gTerminalSettings = Settings;
  gTerminal = Descriptor;
}

void ForgetTerminalToRestore() {
  gTerminal = -1;
}

}  // namespace gen
