// SPDX-License-Identifier: Apache-2.0
// The connect command against a server that takes the TCP connection and
// never says a word (a hung server, a port held by something else): the
// opening fails within the login timeout with the driver's message, and the
// window goes on to connect to a working server. Each case waits the whole
// login timeout of 15 seconds; the time it took is printed as a figure.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "ConnectWindowTestSupport.h"
#include "DbTestSupport.h"

namespace {

using namespace connect_test;
using db_test::Env;

// A listening socket on loopback that never accepts: the kernel completes
// the handshake of every connection, so a driver gets connected and then
// waits for the server's greeting. A driver that ignored its login timeout
// would wait forever; after Limit the socket is closed, which resets the
// waiting connections, so that such a driver fails with another message and
// Expired() tells it, instead of the test hanging.
class SilentServer {
public:
  explicit SilentServer(std::chrono::seconds Limit) {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(FSocket, 0) << std::strerror(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    EXPECT_EQ(::listen(FSocket, 8), 0) << std::strerror(errno);
    EXPECT_EQ(::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length), 0);
    FPort = std::to_string(ntohs(address.sin_port));
    FWatchdog = std::thread([this, Limit] {
      std::unique_lock<std::mutex> lock(FMutex);
      if (!FDone.wait_for(lock, Limit, [this] { return FFinished; })) {
        FExpired = true;
        ::close(FSocket);
        FSocket = -1;
      }
    });
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  ~SilentServer() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FFinished = true;
    }
    FDone.notify_one();
    FWatchdog.join();
    if (FSocket >= 0) ::close(FSocket);
  }

  const std::string& Port() const { return FPort; }
  bool Expired() const { return FExpired; }

private:
  int FSocket = -1;
  std::string FPort;
  std::mutex FMutex;
  std::condition_variable FDone;
  bool FFinished = false;
  std::atomic<bool> FExpired{false};
  std::thread FWatchdog;
};

struct SilentCase {
  const char* Name;
  const char* PortVariable;
  // The ODBC attributes of a connection to Port, without credentials.
  std::string (*Attributes)(const std::string& Port);
  bool FileDsn;             // given as a file DSN (kind 4), else typed in the direct mode
  const char* DsnVariable;  // the system DSN the attributes name, or none
  const char* UserVariable;
  const char* PasswordVariable;
  // What the driver says when its login timeout ends the wait.
  const char* TimeoutMessage;
  const char* TablesText;  // the second status panel once connected to the working server
};

void PrintTo(const SilentCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

std::string PostgresAttributes(const std::string& Port) {
  return db_test::PgAttributes(Port);
}

std::string MariaDbAttributes(const std::string& Port) {
  return "DRIVER=MariaDB Unicode;Server=127.0.0.1;Port=" + Port +
         ";Database=" + Env("SORVANE_MARIADB_DATABASE");
}

// The system DSN of script/services, its port replaced.
std::string MariaDbDsnAttributes(const std::string& Port) {
  return "DSN=" + Env("SORVANE_MARIADB_DSN") + ";Port=" + Port;
}

const char kPgTimeout[] = "timeout expired";
// libpq's words follow the locale: the same message in Japanese.
const char kPgTimeoutJapanese[] = "タイムアウト期間が過ぎました";
// The handshake's read ended by the driver's timer (ETIMEDOUT), not by a reset.
const char kMariaDbTimeout[] = "reading initial communication packet', system error: 110";

const SilentCase kCases[] = {
    {"PostgreSQL", "SORVANE_PG_PORT", PostgresAttributes, true, nullptr, "SORVANE_PG_USER",
     "SORVANE_PG_PASSWORD", kPgTimeout, "8テーブル"},
    {"MariaDB", "SORVANE_MARIADB_PORT", MariaDbAttributes, true, nullptr, "SORVANE_MARIADB_USER",
     "SORVANE_MARIADB_PASSWORD", kMariaDbTimeout, "2テーブル"},
    {"MariaDBSystemDsn", "SORVANE_MARIADB_PORT", MariaDbDsnAttributes, false, "SORVANE_MARIADB_DSN",
     "SORVANE_MARIADB_USER", "SORVANE_MARIADB_PASSWORD", kMariaDbTimeout, "2テーブル"},
};

class SilentServerConnect : public ConnectWindow, public ::testing::WithParamInterface<SilentCase> {
protected:
  void SetUp() override { Open(); }
  void ConnectTo(const std::string& Port) const {
    const SilentCase& c = GetParam();
    const std::string attributes = c.Attributes(Port);
    if (c.FileDsn) {
      std::string lines = "[ODBC]\r\n";
      for (char ch : attributes) lines += ch == ';' ? std::string("\r\n") : std::string(1, ch);
      const std::string dsn = Program / "server.dsn";
      WriteBytes(dsn, lines + "\r\n");
      UseKind(4);
      Type("edDSN", dsn);
    } else {
      ClickRadio("rbSw1");
      Control<QComboBox>("cbSelDB")->setCurrentIndex(5);
    }
    Type("edUser", Env(c.UserVariable));
    Type("edPass", Env(c.PasswordVariable));
    if (!c.FileDsn) UseDirect("Provider=MSDASQL.1;Extended Properties=\"" + attributes + "\"");
    PressConnect();
  }
};

TEST_P(SilentServerConnect, FailsWithinTheLoginTimeoutWithTheDriversMessage) {
  const SilentCase& c = GetParam();
  if (Env(c.PortVariable).empty()) {
    if (db_test::ServicesStarted()) FAIL() << c.PortVariable << " is not set";
    GTEST_SKIP() << c.Name << " is not running: run the tests through script/test";
  }
  if (c.DsnVariable != nullptr) {
    ASSERT_FALSE(Env(c.DsnVariable).empty()) << c.DsnVariable << " is not set";
  }
  const std::chrono::seconds loginTimeout(15);
  SilentServer server(loginTimeout * 4);

  const auto start = std::chrono::steady_clock::now();
  ConnectTo(server.Port());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("[  FIGURE  ] %s: the connect to a silent server failed after %.1f s\n", c.Name,
              took.count());
  RecordProperty("connect_seconds", std::to_string(took.count()));

  EXPECT_FALSE(server.Expired()) << "the driver waited past its login timeout";
  ASSERT_EQ(Errors().size(), 1u);
  const bool saysTimeout =
      Errors()[0].find(c.TimeoutMessage) != std::string::npos ||
      (c.TimeoutMessage == kPgTimeout && Errors()[0].find(kPgTimeoutJapanese) != std::string::npos);
  EXPECT_TRUE(saysTimeout) << Errors()[0];
  EXPECT_EQ(Errors()[0].find(Env(c.PasswordVariable)), std::string::npos) << Errors()[0];
  EXPECT_EQ(Panel(0), "接続エラー");
  EXPECT_EQ(Panel(1), "");
  EXPECT_EQ(WindowCursor(), Qt::ArrowCursor);
  EXPECT_EQ(ShownPanel(), 1);

  // The window goes on: the same inputs with the working server's port connect.
  ConnectTo(Env(c.PortVariable));
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Panel(0), "接続完了  ");
  EXPECT_EQ(Panel(1), c.TablesText);
  EXPECT_EQ(ShownPanel(), 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SilentServerConnect, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SilentCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
