// SPDX-License-Identifier: Apache-2.0
// sorvane-gen --password-stdin at a terminal: a pseudo-terminal is its
// standard input and controlling terminal, its standard output and error go
// to files. The prompt comes on standard error, nothing typed is echoed, and
// the terminal's echo is back on afterwards, after Ctrl-C too.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GenProcess.h"

namespace {

using db_test::Env;
using test_support::ReadBytes;
using test_support::TempFolder;

class TerminalTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
    ASSERT_TRUE(Echo());
  }
  void TearDown() override {
    if (Pid > 0 && ::waitpid(Pid, nullptr, WNOHANG) == 0) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, nullptr, 0);
    }
    ::close(Master);
    ::close(Slave);
  }

  void Start(const std::vector<std::string>& Args) {
    std::vector<std::string> all = {SORVANE_GEN};
    all.insert(all.end(), Args.begin(), Args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string out = Io / "out";
    const std::string err = Io / "err";
    // Emptied here, so that the prompt of an earlier run is not taken for this one's.
    test_support::WriteBytes(out, "");
    test_support::WriteBytes(err, "");
    Pid = ::fork();
    ASSERT_GE(Pid, 0);
    if (Pid == 0) {
      // A session of its own with the terminal as controlling terminal, so
      // that Ctrl-C on it reaches the program.
      ::setsid();
      ::ioctl(Slave, TIOCSCTTY, 0);
      ::dup2(Slave, 0);
      const int o = ::open(out.c_str(), O_WRONLY);
      const int e = ::open(err.c_str(), O_WRONLY);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::close(Master);
      ::close(Slave);
      ::signal(SIGINT, SIG_DFL);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }

  // Waits until standard error holds the prompt; false when the program ended
  // or 30 seconds passed first.
  bool WaitForPrompt() {
    for (int i = 0; i < 3000; ++i) {
      if (Err().find("password") != std::string::npos) return true;
      if (::waitpid(Pid, &Status, WNOHANG) == Pid) {
        Pid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The program's status; a program still running after 30 seconds is killed
  // and fails the test.
  int Wait() {
    for (int i = 0; i < 3000 && Pid > 0; ++i) {
      if (::waitpid(Pid, &Status, WNOHANG) == Pid) Pid = -1;
      if (Pid > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (Pid > 0) {
      ADD_FAILURE() << "the program did not end";
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, &Status, 0);
      Pid = -1;
    }
    return Status;
  }

  bool Echo() const {
    termios settings{};
    EXPECT_EQ(::tcgetattr(Slave, &settings), 0);
    return (settings.c_lflag & ECHO) != 0;
  }

  void Type(const std::string& Keys) {
    ASSERT_EQ(::write(Master, Keys.data(), Keys.size()), static_cast<ssize_t>(Keys.size()));
  }

  // What the terminal shows: everything written to it.
  std::string Shown() {
    ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
    std::string shown;
    char buffer[4096];
    for (ssize_t n; (n = ::read(Master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
    return shown;
  }

  std::string Out() const { return ReadBytes(Io / "out"); }
  std::string Err() const { return ReadBytes(Io / "err"); }

  TempFolder Io;
  int Master = -1;
  int Slave = -1;
  pid_t Pid = -1;
  int Status = 0;
};

TEST_F(TerminalTest, TheTypedPasswordIsNotShownAndConnects) {
  SORVANE_REQUIRE_POSTGRES();
  const std::string password = Env("SORVANE_PG_PASSWORD");
  Start({"--kind", "5", "--server", Env("SORVANE_PG_DSN"), "--user", Env("SORVANE_PG_USER"),
         "--password-stdin", "tables"});
  ASSERT_TRUE(WaitForPrompt()) << Err();
  EXPECT_FALSE(Echo());
  Type(password + "\r");  // the Enter key
  const int status = Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << Err();
  std::string tables;
  for (const std::string& t : db_test::kPgTables) tables += t + "\n";
  EXPECT_EQ(Out(), tables);
  EXPECT_EQ(Err().rfind("sorvane-gen: password:", 0), 0u) << Err();
  gen_test::ExpectEveryLineNamed(Err());
  EXPECT_EQ(Err().find(password), std::string::npos) << Err();
  EXPECT_EQ(Shown().find(password), std::string::npos);
  EXPECT_TRUE(Echo());
}

// Ctrl-C at the prompt ends the program of SIGINT; Ctrl-D gives no line at
// all. Either way the terminal echoes again.
TEST_F(TerminalTest, CtrlCAndCtrlDAtThePromptRestoreTheTerminal) {
  const struct {
    const char* Keys;
    int Signal;  // 0: the program exits with status 1
  } cases[] = {{"\x03", SIGINT}, {"typed\x03", SIGINT}, {"\x04", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.Keys)));
    Start({"--kind", "5", "--server", "nowhere", "--password-stdin", "tables"});
    ASSERT_TRUE(WaitForPrompt()) << Err();
    EXPECT_FALSE(Echo());
    Type(c.Keys);
    const int status = Wait();
    if (c.Signal != 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status << " " << Err();
      EXPECT_EQ(WTERMSIG(status), c.Signal);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 1) << Err();
      EXPECT_NE(Err().find("standard input holds no line"), std::string::npos) << Err();
    }
    gen_test::ExpectEveryLineNamed(Err());
    EXPECT_EQ(Shown().find("typed"), std::string::npos);
    EXPECT_TRUE(Echo());
    ASSERT_EQ(::tcflush(Slave, TCIOFLUSH), 0);
  }
}

}  // namespace
