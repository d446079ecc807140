// SPDX-License-Identifier: Apache-2.0
// Programs that a benchmark starts beside itself (psql, sorvane-gen), and the
// environment that tells it where the test servers are.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

inline std::string Env(const char* Name) {
  const char* value = std::getenv(Name);
  return value ? value : "";
}

struct ChildOutput {
  std::string Out;
  double PeakBytes = 0;  // the program's ru_maxrss, when asked for
};

// Runs Args (the program found on PATH) and returns what it printed. With a
// PeakProgram (bench_child_peak), it starts Args through it and reads the
// peak memory that it writes on descriptor 3. Throws when the program cannot
// start or ends with a failure.
inline ChildOutput RunChild(std::vector<std::string> Args, const char* PeakProgram = nullptr) {
  if (PeakProgram != nullptr) Args.insert(Args.begin(), PeakProgram);
  int out[2];
  int peak[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  if (::pipe(peak) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw std::runtime_error("pipe failed");
  }
  std::vector<char*> argv;
  for (std::string& arg : Args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, peak[1], 3);
  for (int fd : {out[0], out[1], peak[0], peak[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(peak[1]);
  ChildOutput child;
  if (error == 0) {
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(out[0], buffer, sizeof(buffer))) > 0) child.Out.append(buffer, got);
    std::string kib;
    while ((got = ::read(peak[0], buffer, sizeof(buffer))) > 0) kib.append(buffer, got);
    if (!kib.empty()) child.PeakBytes = std::stod(kib) * 1024;
  }
  ::close(out[0]);
  ::close(peak[0]);
  if (error != 0) throw std::runtime_error("cannot start " + Args[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(Args[0] + " failed");
  return child;
}

// The lines of a program's output, counted by their LF.
inline std::size_t LineCount(const std::string& Text) {
  return static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\n'));
}

// What psqlodbc's SQLTables asks for tables and views, without system schemas.
inline constexpr char kPsqlTablesQuery[] =
    "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
    "c.relnamespace WHERE c.relkind IN ('r', 'v', 'p', 'm', 'f') AND n.nspname NOT IN "
    "('pg_catalog', 'information_schema') AND n.nspname !~ '^pg_toast' ORDER BY n.nspname, "
    "c.relname";

}  // namespace bench
