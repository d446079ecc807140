// SPDX-License-Identifier: Apache-2.0
#include "CommandLine.h"

#include "Localized.h"

#include <cstring>
#include <iostream>
#include <string>

namespace app {

// The usage, written in Japanese; po/en.po has its English.
const char* Usage() {
  return Localized(
      "使い方: sorvane [Qt のオプション...]\n"
      "        sorvane --help | --version\n"
      "\n"
      "Sorvane のウィンドウを開きます。Sorvane は編集できるテンプレートから、データベースの\n"
      "テーブルのソーステキストを書きます（sorvane-gen "
      "はウィンドウなしで同じテキストを書きます）。\n"
      "\n"
      "オプション:\n"
      "  --help                   この説明\n"
      "  --version                バージョン\n"
      "\n"
      "Qt 自身のオプションも、ダッシュ1つでも2つでも受け付けます。たとえば:\n"
      "  -platform NAME           ウィンドウシステム: xcb、wayland か offscreen\n"
      "  -style NAME              ウィジェットのスタイル。例: Fusion（-style=NAME でも）\n"
      "  -stylesheet FILE         Qt のスタイルシート（-stylesheet=FILE でも）\n"
      "  -reverse                 右から左へのレイアウト\n"
      "  -display DISPLAY         X サーバー（xcb）\n"
      "ほかのオプションは sorvane(1) にあります。それ以外の引数は受け付けません。\n");
}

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
// Each of these stands alone: the loop in CheckCommandLine moves on by one argument, where a name
// in kQtValueOptions uses up two. A name put in the wrong list would make the loop skip an
// argument or refuse the option's value.
const char* const kQtFlags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb"};
// These also take their value after "=".
const char* const kQtJoinedOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};

// The array is taken by reference so that N is deduced and a list can grow without a count to
// update. The whole name must match, case included.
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
    // compare clips the range to the length of Name, so a name shorter than the prefix, such as
    // "sty" against "style=", is unequal and does not throw.
    if (Name.compare(0, std::strlen(prefix), prefix) == 0) return true;
  }
  return false;
}

int Refuse(const std::string& Message) {
  std::cerr << Localized("sorvane: %1。オプションは sorvane --help で確かめてください", {Message})
            << "\n";
  return 1;
}

}  // namespace

// --help and --version are only noted in the loop and answered after it, so a wrong argument
// anywhere wins: "--help foo" is refused with 1.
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
    // The size test also guarantees that arg[1] exists below; an empty argument and a lone "-" are
    // refused here. "--" passes, leaves an empty name and is refused at the end of the loop.
    if (arg.size() < 2 || arg[0] != '-')
      return Refuse(Localized("引数 \"%1\" は使えません", {arg}));
    // Qt reads "--name" as "-name".
    const std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    if (IsOneOf(name, kQtFlags) || StartsWithOneOf(name, kQtJoinedOptions)) continue;
    if (IsOneOf(name, kQtValueOptions)) {
      // The increment steps over the value unread, so in "-title --help" the second word is the
      // title. With "-title" last, Argc is 2 and i goes from 1 to 2, which is refused.
      if (++i == Argc) return Refuse(Localized("%1 には値が必要です", {arg}));
      continue;
    }
    return Refuse(Localized("オプション %1 はありません", {arg}));
  }
  // Tested before version, so the usage is printed when both were given, in either order.
  if (help) {
    std::cout << Usage();
    return 0;
  }
  if (version) {
    std::cout << "sorvane " SORVANE_VERSION "\n";
    return 0;
  }
  return std::nullopt;
}

}  // namespace app
