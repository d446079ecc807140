// SPDX-License-Identifier: Apache-2.0
// The window when the PostgreSQL server dies with SIGKILL, as a crash or the
// out-of-memory killer ends it: between the table list and the table choice,
// and in the middle of a generation run. Nothing that the window showed is
// lost, the choice reports the driver's message, and once the server is back
// a new connect works.
#include <QListWidget>
#include <QProgressBar>
#include <QTabBar>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ConnectWindowTestSupport.h"
#include "DbTestSupport.h"
#include "SourceView.h"

namespace {

// What psqlODBC says of a connection whose server has gone.
const char kLinkLost[] = "The connection has been lost";

using namespace connect_test;
using db_test::Env;
using db_test::kPgTables;

// The spare PostgreSQL server of script/services, killed and started again;
// started again when the test ends early.
class KilledServer {
public:
  KilledServer() = default;
  KilledServer(const KilledServer&) = delete;
  KilledServer& operator=(const KilledServer&) = delete;
  ~KilledServer() {
    if (FKilled) Start();
  }

  // SIGKILL for every process of the server, found by their working folder,
  // the data folder, which they all share and which a process that has
  // exited no longer has. The postmaster goes last: a backend that outlived
  // it could tell its client so, and the link would end with that message
  // instead of just closing. When no process is found any more, every one
  // has ended and closed its sockets; then they must be reaped too, since a
  // new postmaster takes the pid of a zombie for a live server.
  void Kill() {
    const std::filesystem::path data = std::filesystem::canonical(
        std::filesystem::path(Env("SORVANE_SERVICES_DIR")) / "pg-spare" / "data");
    std::ifstream pidFile(data / "postmaster.pid");
    pid_t postmaster = 0;
    ASSERT_TRUE(pidFile >> postmaster) << data;
    FKilled = true;
    std::set<pid_t> killed;
    const auto kill = [&](pid_t Pid) {
      ASSERT_TRUE(::kill(Pid, SIGKILL) == 0 || errno == ESRCH) << std::strerror(errno);
      killed.insert(Pid);
    };
    for (pid_t pid : Processes(data)) {
      if (pid != postmaster) kill(pid);
    }
    kill(postmaster);
    for (std::vector<pid_t> found = Processes(data); !found.empty(); found = Processes(data)) {
      for (pid_t pid : found) kill(pid);
      ::usleep(1000);
    }
    for (pid_t pid : killed) {
      const std::filesystem::path entry = "/proc/" + std::to_string(pid);
      for (int wait = 0; std::filesystem::exists(entry); ++wait) {
        ASSERT_LT(wait, 60000) << "process " << pid << " was not reaped";
        ::usleep(1000);
      }
    }
  }
  void Start() {
    const std::string command = "'" + Env("SORVANE_SOURCE_DIR") + "/script/services' spare-pg '" +
                                Env("SORVANE_SERVICES_DIR") + "' start >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    FKilled = false;
  }

private:
  static std::vector<pid_t> Processes(const std::filesystem::path& Folder) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code gone;
      const std::filesystem::path cwd = std::filesystem::read_symlink(entry.path() / "cwd", gone);
      if (!gone && cwd == Folder) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
  }

  bool FKilled = false;
};

class ServerKilled : public ConnectWindow {
protected:
  void SetUp() override {
    SORVANE_REQUIRE_POSTGRES();
    ASSERT_FALSE(Env("SORVANE_PG_SPARE_PORT").empty());
    // Three shipped formats that repeat lines per field.
    for (const char* name : {"01_insert.txt", "02_select.txt", "03_update.txt"}) {
      std::filesystem::copy_file(Env("SORVANE_SOURCE_DIR") + "/format/" + name,
                                 Program.Formats() + "/" + name);
    }
    Open();
    // Any kind but "SQL server": the choice makes no key lookup.
    Control<QComboBox>("cbSelDB")->setCurrentIndex(5);
    Connect();
    ASSERT_TRUE(Errors().empty()) << Errors()[0];
    ASSERT_EQ(Tables(), kPgTables);
    ChooseTable("customers");
    Customers = Rows();
    ASSERT_EQ(Customers.size(), 16u);
  }
  void Connect() const {
    ClickRadio("rbSw1");
    Type("edUser", Env("SORVANE_PG_USER"));
    Type("edPass", Env("SORVANE_PG_PASSWORD"));
    UseDirect(db_test::PgDirectString(Env("SORVANE_PG_SPARE_PORT")));
    PressConnect();
  }
  // After the failed choice: the window goes on working, and with the server
  // back a new connect lists the tables and a choice shows its fields.
  void ExpectWorkingWindowAfterRestart(std::size_t ErrorsSoFar) {
    Window->ShowPanel(1);
    EXPECT_EQ(ShownPanel(), 1);
    Server.Start();
    PressConnect();
    EXPECT_EQ(Errors().size(), ErrorsSoFar);
    EXPECT_EQ(Panel(0), "接続完了  ");
    EXPECT_EQ(Panel(1), "8テーブル");
    EXPECT_EQ(ShownPanel(), 2);
    EXPECT_EQ(Tables(), kPgTables);
    ChooseTable("order_lines");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"  order_no", "  line_no", "  item"}));
    EXPECT_EQ(Errors().size(), ErrorsSoFar);
  }
  void TickAllAndGenerate() const {
    QListWidget* list = Control<QListWidget>("cbOutList");
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
    QTest::mouseClick(Control<QPushButton>("btSrcMake"), Qt::LeftButton);
  }
  std::string Text() const { return S(Control<TSourceView>("meSQL")->toPlainText()); }

  KilledServer Server;
  std::vector<Row> Customers;
};

TEST_F(ServerKilled, BetweenTheTableListAndTheChoiceTheChoiceReportsTheDriversMessage) {
  Server.Kill();
  ChooseTable("order_lines");
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  // psqlODBC's words for a link whose other end has gone: its own, which
  // stay English, after libpq's, which follow the locale (and its state,
  // 08S01 or 57P02, which follows the server's way of going).
  EXPECT_NE(errors[0].find(kLinkLost), std::string::npos) << errors[0];
  EXPECT_EQ(errors[0].find(Env("SORVANE_PG_PASSWORD")), std::string::npos);
  // The fields of the last good choice and the table list stay.
  EXPECT_EQ(Rows(), Customers);
  EXPECT_EQ(Tables(), kPgTables);
  EXPECT_EQ(ShownPanel(), 2);
  EXPECT_EQ(WindowCursor(), Qt::ArrowCursor);

  // Another choice reports again; a connect to the dead server is a connection error.
  ChooseTable("notes");
  EXPECT_EQ(Errors().size(), 2u);
  PressConnect();
  ASSERT_EQ(Errors().size(), 3u);
  EXPECT_EQ(Errors()[2].rfind("08001: ", 0), 0u) << Errors()[2];
  EXPECT_EQ(Panel(0), "接続エラー");
  EXPECT_EQ(Rows(), Customers);

  ExpectWorkingWindowAfterRestart(3);
}

TEST_F(ServerKilled, DuringAGenerationRunTheRunCompletesFromTheRowsItHas) {
  // The run works from the field rows that the choice made; it never asks
  // the server. A run with the server alive gives the text to compare with.
  TickAllAndGenerate();
  ASSERT_EQ(ShownPanel(), 5);
  const std::string before = Text();
  ASSERT_NE(before.find("customer_id"), std::string::npos) << before;

  // The server dies after the run's first format, while the run lets the
  // message loop run.
  QProgressBar* progress = Control<QProgressBar>("pbInc");
  int killedAt = -1;
  const QMetaObject::Connection watch =
      QObject::connect(progress, &QProgressBar::valueChanged, Window.get(), [&](int Value) {
        if (Value == 1 && killedAt < 0) {
          killedAt = Value;
          Server.Kill();
        }
      });
  TickAllAndGenerate();
  QObject::disconnect(watch);
  ASSERT_EQ(killedAt, 1);

  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_EQ(ShownPanel(), 5);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(progress->value(), 3);
  QTabBar* tabs = Control<QTabBar>("tcPage");
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(S(tabs->tabText(1)), "customers");
  // The earlier tab keeps its text.
  tabs->setCurrentIndex(0);
  EXPECT_EQ(Text(), before);

  // The next thing that needs the server reports the loss.
  ChooseTable("notes");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find(kLinkLost), std::string::npos) << Errors()[0];
  EXPECT_EQ(Rows(), Customers);

  ExpectWorkingWindowAfterRestart(1);
}

}  // namespace
