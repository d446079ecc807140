// SPDX-License-Identifier: Apache-2.0
// The program's main block: answer --help and --version or refuse a wrong
// argument before anything needs a display, then start the application,
// create the main window (its FormCreate runs), show it, and run the message
// loop until the main window closes (SIGTERM, SIGINT and SIGHUP close it
// too). The hidden version dialog is created right after the window's first
// paint (or at the click that asks for it, if that comes first): the window
// does not wait for it. Leaving main destroys both windows; the main window's
// FormDestroy writes the settings file.
#include "Application.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "TerminationSignals.h"
#include "UnitMain.h"
#include "UnitVer.h"

#include <optional>

int main(int argc, char* argv[]) {
  if (const auto status = app::CheckCommandLine(argc, argv)) return *status;
  TApplication Application(argc, argv);
  TApplication::setApplicationName(QStringLiteral("Sorvane"));
  dialogs::InstallCoreMessageHook();
  const TerminationSignals Termination;

  TFormMain FormMain;
  std::optional<TFormVer> FormVerDialog;  // destroyed before the main window, as ever
  FormMain.AfterFirstPaint([&FormVerDialog] { FormVerDialog.emplace(); });
  FormMain.show();
  return TApplication::exec();
}
