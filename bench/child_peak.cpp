// SPDX-License-Identifier: Apache-2.0
// Runs the program named by its arguments and writes that program's peak
// memory (ru_maxrss, KiB) to descriptor 3; exits with the program's status.
// A benchmark starts it between itself and the program it measures: a child's
// ru_maxrss also counts the memory of the process it was started from, so a
// program started straight from a large process reports that process's size.
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(3);
    ::execvp(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) < 0) return 2;
  ::dprintf(3, "%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
