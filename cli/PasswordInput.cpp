// SPDX-License-Identifier: Apache-2.0
#include "PasswordInput.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "SignalCleanup.h"

namespace gen {

namespace {

void WriteError(const std::string& Text) {
  std::size_t done = 0;
  while (done < Text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, Text.data() + done, Text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// One byte at a time, so that nothing after the line is taken from the input.
std::optional<std::string> ReadLine(int Descriptor) {
  std::string line;
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(Descriptor, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    any = true;
    if (c == '\n') break;
    line += c;
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> ReadPassword(const std::string& Prompt) {
  termios before{};
  if (::isatty(STDIN_FILENO) != 1 || ::tcgetattr(STDIN_FILENO, &before) != 0) {
    return ReadLine(STDIN_FILENO);
  }
  termios quiet = before;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  {
    const TSignalsHeld held;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    RestoreOnSignal(STDIN_FILENO, before);
  }
  // The prompt only once echo is off: nothing typed after it is shown.
  WriteError(Prompt);
  std::optional<std::string> line = ReadLine(STDIN_FILENO);
  WriteError("\n");  // the Enter key that was not echoed
  {
    const TSignalsHeld held;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &before);
    ForgetTerminalToRestore();
  }
  return line;
}

}  // namespace gen
