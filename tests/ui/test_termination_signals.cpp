// SPDX-License-Identifier: Apache-2.0
// Termination signals close the windows as the user would, so the main window
// saves its settings, and the handlers that were there come back afterwards.
#include <QLineEdit>

#include <csignal>
#include <filesystem>

#include "TerminationSignals.h"
#include "UiTestSupport.h"

namespace {

using namespace ui_test;

struct SignalCase {
  int Number;
  const char* Name;
};

const SignalCase Signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

extern "C" void IgnoreSignal(int) {}

TEST(TerminationSignals, EachSignalClosesTheMainWindowAndItsSettingsAreWritten) {
  for (const SignalCase& signal : Signals) {
    SCOPED_TRACE(signal.Name);
    ProgramFolder program;
    program.AddFormats(1);
    auto window = OpenWindow(program);
    Find<QLineEdit>(*window, "edServer")->setText(QStringLiteral("DBSRV"));
    {
      const TerminationSignals termination;
      ASSERT_EQ(std::raise(signal.Number), 0);
      // The handler only wakes the event loop; the window closes from there.
      while (window->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    window.reset();
    ASSERT_TRUE(std::filesystem::exists(program.Ini()));
    EXPECT_EQ(ReadSettings(program.Ini())->Server(), "DBSRV");
  }
}

TEST(TerminationSignals, TheHandlersThatWereThereComeBack) {
  App();
  for (const SignalCase& signal : Signals) {
    SCOPED_TRACE(signal.Name);
    struct sigaction own = {};
    own.sa_handler = IgnoreSignal;
    sigemptyset(&own.sa_mask);
    struct sigaction before = {};
    ASSERT_EQ(sigaction(signal.Number, &own, &before), 0);
    {
      const TerminationSignals termination;
      struct sigaction during = {};
      sigaction(signal.Number, nullptr, &during);
      EXPECT_NE(during.sa_handler, &IgnoreSignal);
    }
    struct sigaction after = {};
    sigaction(signal.Number, &before, &after);
    EXPECT_EQ(after.sa_handler, &IgnoreSignal);
  }
}

}  // namespace
