// SPDX-License-Identifier: Apache-2.0
#include "Application.h"

#include "Dialogs.h"
#include "ProgramFolders.h"
#include "Resources.h"
#include "UserLanguage.h"

#include <QLibraryInfo>
#include <QString>

#include <iostream>

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {
  setWindowIcon(resources::AppIcon());
  const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (platform::UserLanguage() == platform::TLanguage::Japanese) {
    // The window's texts are written in Japanese. Every widget this program
    // uses comes from the base module, so Qt's catalogue of it is enough;
    // without it (translations not installed) Qt's texts stay English.
    if (FQtTexts.load(QStringLiteral("qtbase_ja"), qtFolder)) installTranslator(&FQtTexts);
    return;
  }
  // English: the installed program's catalogue sits beside Qt's own; a
  // portable copy (the build tree) uses the one built into it.
  const bool fromQtFolder = platform::ProgramFolderMode(applicationFilePath().toStdString()) ==
                                platform::FolderMode::Installed &&
                            FOwnTexts.load(qtFolder + QStringLiteral("/sorvane_en.qm"));
  if (fromQtFolder || FOwnTexts.load(QStringLiteral(":/i18n/sorvane_en.qm"))) {
    installTranslator(&FOwnTexts);
  }
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (...) {
    HandleException(std::current_exception());
  }
  return false;
}

void TApplication::HandleException(const std::exception_ptr& Error) noexcept {
  try {
    QString text;
    try {
      std::rethrow_exception(Error);
    } catch (const std::exception& e) {
      text = QString::fromUtf8(e.what());
    } catch (...) {
      text = QCoreApplication::translate("TApplication", "不明なエラーが発生しました。");
    }
    dialogs::ShowMessage(text, dialogs::MessageKind::Error);
  } catch (...) {
    // Showing the box failed as well; standard error is all that is left.
    std::cerr << "sorvane: an error could not be shown\n";
  }
}
