// SPDX-License-Identifier: Apache-2.0
#include "Application.h"

#include "Dialogs.h"
#include "Resources.h"

#include <QLibraryInfo>
#include <QString>

#include <iostream>

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {
  setWindowIcon(resources::AppIcon());
  // Every widget this program uses comes from the base module, so its catalogue
  // is enough. Without it (translations not installed) Qt's texts stay English.
  if (FQtTexts.load(QStringLiteral("qtbase_ja"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&FQtTexts);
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
      text = QStringLiteral("不明なエラーが発生しました。");
    }
    dialogs::ShowMessage(text, dialogs::MessageKind::Error);
  } catch (...) {
    // Showing the box failed as well; standard error is all that is left.
    std::cerr << "sorvane: an error could not be shown\n";
  }
}
