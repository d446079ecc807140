// SPDX-License-Identifier: Apache-2.0
// Helpers for tests of the windows: the program's application object, a
// program folder (executable path, format folder, settings file), scripted
// answers for message boxes and open-file dialogs, and control look-ups.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Application.h"
#include "Dialogs.h"
#include "SettingsTestSupport.h"
#include "UnitMain.h"
#include "Unitini.h"

namespace ui_test {

using settings_test::ReadBytes;
using settings_test::ScopedEnv;
using settings_test::TempFolder;
using settings_test::WriteBytes;

// The program's own application object, made once per test program before
// the first test and destroyed after the last one (never during static
// destruction, where Qt's own objects are gone), so that its error handling
// is part of every test.
class AppEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "sorvane-ui-test";
    static char* argv[] = {name, nullptr};
    Instance() = std::make_unique<TApplication>(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Sorvane"));
    dialogs::InstallCoreMessageHook();
    // The offscreen platform warns about a window feature it lacks on every show.
    static const QtMessageHandler defaultHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
          if (defaultHandler && !Text.contains(QLatin1String("propagateSizeHints"))) {
            defaultHandler(Type, Context, Text);
          }
        });
  }
  void TearDown() override { Instance().reset(); }

  static std::unique_ptr<TApplication>& Instance() {
    static std::unique_ptr<TApplication> app;
    return app;
  }
};

inline const bool AppEnvironmentRegistered =
    (::testing::AddGlobalTestEnvironment(std::make_unique<AppEnvironment>().release()), true);

inline TApplication& App() {
  return *AppEnvironment::Instance();
}

inline std::string S(const QString& Text) {
  return Text.toStdString();
}

struct Message {
  dialogs::MessageKind Kind;
  std::string Text;
};

struct FileRequest {
  std::string DialogName;
  QStringList Filters;
  std::string InitialName;
  QFileDialog::FileMode Mode;
  QFileDialog::AcceptMode Accept;
  std::string Directory;  // the folder the dialog starts in
};

// While it lives, every message box is recorded instead of shown, and every
// open-file dialog is recorded and answered from FileAnswers (a path confirms,
// nothing cancels; an empty queue cancels). OnFileDialog, when set, gets each
// dialog before it is answered, to look at it or change its controls.
class DialogScript {
public:
  DialogScript() {
    FOldMessage =
        dialogs::SetMessageHandler([this](dialogs::MessageKind Kind, const QString& Text) {
          Messages.push_back({Kind, S(Text)});
        });
    FOldFile = dialogs::SetFileDialogHandler(
        [this](QFileDialog& Dialog, const QString& InitialName) -> std::optional<QString> {
          FileRequests.push_back({S(Dialog.objectName()), Dialog.nameFilters(), S(InitialName),
                                  Dialog.fileMode(), Dialog.acceptMode(),
                                  S(Dialog.directory().absolutePath())});
          if (OnFileDialog) OnFileDialog(Dialog);
          if (FileAnswers.empty()) return std::nullopt;
          std::optional<std::string> answer = FileAnswers.front();
          FileAnswers.pop_front();
          if (!answer) return std::nullopt;
          return QString::fromStdString(*answer);
        });
  }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;
  ~DialogScript() {
    dialogs::SetMessageHandler(FOldMessage);
    dialogs::SetFileDialogHandler(FOldFile);
  }

  std::vector<std::string> Texts(dialogs::MessageKind Kind) const {
    std::vector<std::string> texts;
    for (const Message& message : Messages) {
      if (message.Kind == Kind) texts.push_back(message.Text);
    }
    return texts;
  }

  std::vector<Message> Messages;
  std::vector<FileRequest> FileRequests;
  std::deque<std::optional<std::string>> FileAnswers;
  std::function<void(QFileDialog& Dialog)> OnFileDialog;

private:
  dialogs::MessageHandler FOldMessage;
  dialogs::FileDialogHandler FOldFile;
};

// A folder that stands for the program's folder: the window is given
// ExePath(), so it reads Formats() and Ini(). The password key goes to a
// configuration folder inside it, never to the user's home.
class ProgramFolder {
public:
  ProgramFolder() : FConfig("XDG_CONFIG_HOME", FFolder / "config") {
    std::filesystem::create_directory(FFolder / "format");
  }

  std::string ExePath() const { return FFolder / "sorvane"; }
  std::string Ini() const { return FFolder / "sorvane.ini"; }
  std::string Formats() const { return FFolder / "format"; }
  std::string operator/(const std::string& Name) const { return FFolder / Name; }

  // A template named FileName in the format folder, with Title as its title.
  void AddFormat(const std::string& FileName, const std::string& Title) const {
    WriteBytes(Formats() + "/" + FileName,
               "#TITLE=" + Title + "\r\nINSERT INTO ###TABLE# VALUES (1);\r\n");
  }
  // Templates a.txt, b.txt, ... titled "Format A", "Format B", ...
  void AddFormats(int Count) const {
    for (int i = 0; i < Count; ++i) {
      const std::string letter(1, static_cast<char>('a' + i));
      AddFormat(letter + ".txt", "Format " + std::string(1, static_cast<char>('A' + i)));
    }
  }
  void WriteSettings(const std::string& Text) const { WriteBytes(Ini(), Text); }

private:
  TempFolder FFolder;
  ScopedEnv FConfig;
};

// Reads the settings file at Path into a settings object that never saves.
inline std::unique_ptr<TIni_Main> ReadSettings(const std::string& Path) {
  auto settings = std::make_unique<TIni_Main>();
  settings->SetIniFileName(Path);
  settings->SetAutoSave(false);
  settings->Load();
  return settings;
}

// The control named Name of the kind T in Root; fails the test when missing.
template <class T>
T* Find(const QObject& Root, const char* Name) {
  T* control = Root.findChild<T*>(QString::fromLatin1(Name));
  EXPECT_NE(control, nullptr) << "no control " << Name;
  return control;
}

// Opens the main window for Program and waits until it shows.
inline std::unique_ptr<TFormMain> OpenWindow(const ProgramFolder& Program) {
  App();
  auto window = std::make_unique<TFormMain>(Program.ExePath());
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  return window;
}

}  // namespace ui_test
