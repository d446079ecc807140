// SPDX-License-Identifier: Apache-2.0
#include "CommandLine.h"

#include <cstring>
#include <iostream>
#include <string>

namespace app {

const char kUsage[] =
    "Usage: sorvane [QT-OPTION...]\n"
    "       sorvane --help | --version\n"
    "\n"
    "Opens the window of Sorvane, which writes source text for database tables\n"
    "from editable templates (sorvane-gen writes the same text without a window).\n"
    "\n"
    "Options:\n"
    "  --help                   this text\n"
    "  --version                the version\n"
    "\n"
    "Qt's own options are taken as well, with one dash or two, among them:\n"
    "  -platform NAME           the window system: xcb, wayland or offscreen\n"
    "  -style NAME              the widget style, e.g. Fusion (or -style=NAME)\n"
    "  -stylesheet FILE         a Qt style sheet (or -stylesheet=FILE)\n"
    "  -reverse                 right-to-left layout\n"
    "  -display DISPLAY         the X server (xcb)\n"
    "The others are listed in sorvane(1). Any other argument is refused.\n";

namespace {

// Qt 6's options of QGuiApplication, QApplication and the xcb platform.
// A platform leaves the options of another one alone.
const char* const kQtValueOptions[] = {"platform",
                                       "platformpluginpath",
                                       "platformtheme",
                                       "plugin",
                                       "qwindowgeometry",
                                       "qwindowicon",
                                       "qwindowtitle",
                                       "session",
                                       "style",
                                       "stylesheet",
                                       "qmljsdebugger",
                                       "display",
                                       "geometry",
                                       "title",
                                       "icon",
                                       "name",
                                       "visual"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb"};
// These also take their value after "=".
const char* const kQtJoinedOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};

template <std::size_t N>
bool IsOneOf(const std::string& Name, const char* const (&Names)[N]) {
  for (const char* known : Names) {
    if (Name == known) return true;
  }
  return false;
}

template <std::size_t N>
bool StartsWithOneOf(const std::string& Name, const char* const (&Prefixes)[N]) {
  for (const char* prefix : Prefixes) {
    if (Name.compare(0, std::strlen(prefix), prefix) == 0) return true;
  }
  return false;
}

int Refuse(const std::string& Message) {
  std::cerr << "sorvane: " << Message << "; sorvane --help lists the options\n";
  return 1;
}

}  // namespace

std::optional<int> CheckCommandLine(int Argc, const char* const* Argv) {
  bool help = false;
  bool version = false;
  for (int i = 1; i < Argc; ++i) {
    const std::string arg = Argv[i];
    if (arg == "--help") {
      help = true;
      continue;
    }
    if (arg == "--version") {
      version = true;
      continue;
    }
    if (arg.size() < 2 || arg[0] != '-') return Refuse("unexpected argument \"" + arg + "\"");
    // Qt reads "--name" as "-name".
    const std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    if (IsOneOf(name, kQtFlags) || StartsWithOneOf(name, kQtJoinedOptions)) continue;
    if (IsOneOf(name, kQtValueOptions)) {
      if (++i == Argc) return Refuse(arg + " needs a value");
      continue;
    }
    return Refuse("unknown option " + arg);
  }
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  if (version) {
    std::cout << "sorvane " SORVANE_VERSION "\n";
    return 0;
  }
  return std::nullopt;
}

}  // namespace app
