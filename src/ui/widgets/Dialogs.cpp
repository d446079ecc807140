#include "Dialogs.h"

#include "MessageHook.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <utility>

namespace dialogs {
namespace {

MessageHandler& CurrentMessageHandler() {
  static MessageHandler handler;
  return handler;
}

FileDialogHandler& CurrentFileDialogHandler() {
  static FileDialogHandler handler;
  return handler;
}

QString WithLineBreaks(QString Text) {
  Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return Text;
}

}  // namespace

void ShowMessage(const QString& Text, MessageKind Kind) {
  if (const MessageHandler& handler = CurrentMessageHandler()) {
    handler(Kind, Text);
    return;
  }
  QMessageBox box(Kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QApplication::applicationName(), WithLineBreaks(Text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

std::optional<QString> OpenFile(QFileDialog& Dialog, const QString& InitialName) {
  Dialog.selectFile(InitialName);
  std::optional<QString> chosen;
  if (const FileDialogHandler& handler = CurrentFileDialogHandler()) {
    chosen = handler(Dialog, InitialName);
  } else if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty()) {
    chosen = Dialog.selectedFiles().constFirst();
  }
  if (chosen) chosen = QFileInfo(*chosen).absoluteFilePath();
  return chosen;
}

MessageHandler SetMessageHandler(MessageHandler Handler) {
  return std::exchange(CurrentMessageHandler(), std::move(Handler));
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler Handler) {
  return std::exchange(CurrentFileDialogHandler(), std::move(Handler));
}

void InstallCoreMessageHook() {
  platform::SetMessageHook(
      [](const std::string& Text) { ShowMessage(QString::fromStdString(Text)); });
}

}  // namespace dialogs
