// SPDX-License-Identifier: Apache-2.0
// sorvane-gen interrupted by SIGINT or SIGTERM at random points of a long
// `generate --all --output` run: it dies of the signal, leaves no temporary
// file behind, and every file in the output folder is whole. On SQLite, and
// on PostgreSQL, where such a run reads the catalogue at once; either run
// expands and writes its tables on threads of their own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "GenProcess.h"
#include "PgScratch.h"

extern char** environ;

namespace {

using gen_test::Quoted;
using gen_test::SqliteString;
using test_support::ReadBytes;
using test_support::TempFolder;

// Every file of Folder by name, with its bytes.
std::map<std::string, std::string> FilesOf(const std::string& Folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Folder, error)) {
    files[entry.path().filename().string()] = ReadBytes(entry.path().string());
  }
  return files;
}

// How many files Folder holds; with RenamedOnly, only those that are no
// temporary file.
std::size_t EntriesOf(const std::string& Folder, bool RenamedOnly) {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Folder, error)) {
    if (!RenamedOnly || entry.path().filename().string().rfind(".sorvane-gen.", 0) != 0) ++count;
  }
  return count;
}

// Starts Args[0] with Args, its signals at their defaults, its output thrown away.
pid_t Start(const std::vector<std::string>& Args) {
  std::vector<char*> argv;
  for (const std::string& arg : Args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : -1;
}

// Runs sorvane-gen with the Connect options into a folder, writing every
// table with three formats and the keys in the WHERE clauses, whole and then
// again and again stopped by a signal at random points of its writing: no
// temporary file is left but after SIGKILL, which the next run cleans up, and
// every file is the whole run's. Folder takes the outputs.
void ExpectSignalsLeaveWholeFiles(const std::string& Folder,
                                  const std::vector<std::string>& Connect, std::size_t Tables) {
  const auto args = [&](const std::string& Out) {
    std::vector<std::string> all = {SORVANE_GEN};
    all.insert(all.end(), Connect.begin(), Connect.end());
    all.insert(all.end(), {"--formats-dir", gen_test::Formats(), "--format=1", "--format=3",
                           "--format=5", "--where-keys", "generate", "--all", "--output", Out});
    return all;
  };
  // The whole run, for the files every interrupted run must match.
  const std::string whole = Folder + "/whole";
  const pid_t first = Start(args(whole));
  ASSERT_GT(first, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::map<std::string, std::string> expected = FilesOf(whole);
  ASSERT_EQ(expected.size(), Tables);

  // Each run is stopped at a random point of its writing, told by what the
  // folder holds, not by time: so many temporary or renamed files, or so many
  // renamed ones (the files go out in batches: temporary files first, then
  // the renames).
  std::random_device device;
  const unsigned seed = device();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> point(1, expected.size());

  // SIGINT and SIGTERM clean up; SIGKILL stands for a crash, after which the
  // next run into the same folder removes what the killed one left.
  const int signals[] = {SIGINT, SIGTERM, SIGKILL};
  int killed = 0;
  for (int run = 0; run < 45 && killed < 12; ++run) {
    const int signal = signals[run % 3];
    const std::string out = Folder + "/out" + std::to_string(run);
    const pid_t pid = Start(args(out));
    ASSERT_GT(pid, 0);
    const std::size_t target = point(random);
    const bool renamedOnly = run % 2 == 1;
    bool exited = false;
    while (!exited && EntriesOf(out, renamedOnly) < target) {
      exited = ::waitpid(pid, &status, WNOHANG) == pid;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (!exited) {
      ::kill(pid, signal);
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    SCOPED_TRACE("run " + std::to_string(run));
    const std::map<std::string, std::string> files = FilesOf(out);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
      ++killed;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(files.size(), expected.size());
    }
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name);
      const bool temporary = name.rfind(".sorvane-gen.", 0) == 0;
      if (temporary && signal == SIGKILL) continue;  // a crash leaves them
      ASSERT_FALSE(temporary) << "a temporary file is left";
      const auto found = expected.find(name);
      ASSERT_NE(found, expected.end()) << "a file that the whole run does not write";
      EXPECT_EQ(bytes, found->second);
    }
    if (signal == SIGKILL && WIFSIGNALED(status)) {
      // The next run over the same folder: every file whole, nothing left over.
      const pid_t again = Start(args(out));
      ASSERT_GT(again, 0);
      ASSERT_EQ(::waitpid(again, &status, 0), again);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(FilesOf(out), expected);
    }
    std::filesystem::remove_all(out);
  }
  EXPECT_GE(killed, 12);
}

TEST(SorvaneGenInterrupt, ASignalLeavesNoTemporaryFileAndOnlyWholeFiles) {
  TempFolder folder;
  // A few hundred tables of a dozen columns each.
  std::string sql = "BEGIN;";
  for (int t = 0; t < 300; ++t) {
    sql += "CREATE TABLE t" + std::to_string(t) + " (id integer primary key";
    for (int c = 0; c < 12; ++c) sql += ", c" + std::to_string(c) + " varchar(20)";
    sql += ");";
  }
  sql += "COMMIT;";
  const std::string db = folder / "many.db";
  test_support::WriteBytes(folder / "many.sql", sql);
  ASSERT_EQ(std::system(("sqlite3 " + Quoted(db) + " <" + Quoted(folder / "many.sql")).c_str()), 0);
  ExpectSignalsLeaveWholeFiles(folder / "runs", {"--connect", SqliteString(db)}, 300);
}

TEST(SorvaneGenInterrupt, OnPostgreSQLASignalLeavesOnlyWholeFiles) {
  SORVANE_REQUIRE_POSTGRES();
  const gen_test::TPgScratch scratch("sorvane_interrupt_", "many_tables_pg.sql");
  TempFolder folder;
  ExpectSignalsLeaveWholeFiles(folder / "runs",
                               {"--connect", scratch.AdoString, "--user", scratch.User,
                                "--password-env", "SORVANE_PG_PASSWORD"},
                               144);  // the 140 of the loop and four more
}

}  // namespace
