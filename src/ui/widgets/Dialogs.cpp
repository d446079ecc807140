// SPDX-License-Identifier: Apache-2.0
#include "Dialogs.h"

#include "MessageHook.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace dialogs {
namespace {

// Shows modal Qt boxes and gives back their answers, unless a handler installed for that kind of
// dialog answers first. Each kind keeps one std::function in a function-local static, created on
// first use and reached through an accessor that returns a reference. The Set functions swap its
// content, and the dialog functions test it at each call, so a change takes effect at the next
// question. This state is shared by the whole process and has no lock, so install handlers on the
// thread that asks.
MessageHandler& CurrentMessageHandler() {
  static MessageHandler handler;
  return handler;
}

FileDialogHandler& CurrentFileDialogHandler() {
  static FileDialogHandler handler;
  return handler;
}

SaveChoiceHandler& CurrentSaveChoiceHandler() {
  static SaveChoiceHandler handler;
  return handler;
}

YesNoHandler& CurrentYesNoHandler() {
  static YesNoHandler handler;
  return handler;
}

TextHandler& CurrentTextHandler() {
  static TextHandler handler;
  return handler;
}

// CR LF must go first: with the lone CR replaced first, "a\r\nb" would become "a\n\nb" and show an
// empty line.
QString WithLineBreaks(QString Text) {
  Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return Text;
}

}  // namespace

void ShowMessage(const QString& Text, MessageKind Kind, QWidget* Parent) {
  // The handler gets Text as the caller wrote it, before any line break is converted, and does not
  // see Parent.
  if (const MessageHandler& handler = CurrentMessageHandler()) {
    handler(Kind, Text);
    return;
  }
  QMessageBox box(Kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QApplication::applicationName(), WithLineBreaks(Text), QMessageBox::Ok,
                  Parent != nullptr ? Parent : QApplication::activeWindow());
  // By default QMessageBox guesses the format, and text that looks like HTML would be shown as
  // markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

std::optional<QString> OpenFile(QFileDialog& Dialog, const QString& InitialName) {
  // Done before the handler is looked up, so that a handler too gets the dialog with its name
  // already set.
  Dialog.selectFile(InitialName);
  std::optional<QString> chosen;
  if (const FileDialogHandler& handler = CurrentFileDialogHandler()) {
    chosen = handler(Dialog, InitialName);
  } else if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty()) {
    chosen = Dialog.selectedFiles().constFirst();
  }
  // Applies to a handler's answer as well: a relative name is resolved against the current
  // directory.
  if (chosen) chosen = QFileInfo(*chosen).absoluteFilePath();
  return chosen;
}

SaveChoice AskSaveChanges(const QString& Text) {
  if (const SaveChoiceHandler& handler = CurrentSaveChoiceHandler()) return handler(Text);
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), WithLineBreaks(Text),
                  QMessageBox::NoButton, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  QPushButton* save =
      box.addButton(QCoreApplication::translate("dialogs", "保存"), QMessageBox::AcceptRole);
  QPushButton* discard =
      box.addButton(QCoreApplication::translate("dialogs", "破棄"), QMessageBox::DestructiveRole);
  QPushButton* cancel =
      box.addButton(QCoreApplication::translate("dialogs", "キャンセル"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  // None of the buttons is a standard one, so the button that Escape and the window's close button
  // stand for is named here.
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return SaveChoice::Save;
  if (box.clickedButton() == discard) return SaveChoice::Discard;
  // Cancel is the fallback, so whatever is not clearly Save or Discard leaves the changes alone.
  return SaveChoice::Cancel;
}

bool AskYesNo(const QString& Text) {
  if (const YesNoHandler& handler = CurrentYesNoHandler()) return handler(Text);
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), WithLineBreaks(Text),
                  QMessageBox::NoButton, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes =
      box.addButton(QCoreApplication::translate("dialogs", "はい"), QMessageBox::YesRole);
  QPushButton* no =
      box.addButton(QCoreApplication::translate("dialogs", "いいえ"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  // Escape or closing the box counts as the second button, so the result is false.
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

std::optional<QString> AskText(const QString& Label, const QString& Initial, QWidget* Parent) {
  if (const TextHandler& handler = CurrentTextHandler()) return handler(Label, Initial);
  bool ok = false;
  const QString text = QInputDialog::getText(
      Parent != nullptr ? Parent : QApplication::activeWindow(), QApplication::applicationName(),
      Label, QLineEdit::Normal, Initial, &ok);
  // The flag, not the text, tells a cancel: OK on an empty line gives an optional that holds an
  // empty string.
  if (!ok) return std::nullopt;
  return text;
}

SaveChoiceHandler SetSaveChoiceHandler(SaveChoiceHandler Handler) {
  // The old handler is moved out as the new one moves in, so a test can keep the result and put it
  // back when it ends.
  return std::exchange(CurrentSaveChoiceHandler(), std::move(Handler));
}

YesNoHandler SetYesNoHandler(YesNoHandler Handler) {
  return std::exchange(CurrentYesNoHandler(), std::move(Handler));
}

TextHandler SetTextHandler(TextHandler Handler) {
  return std::exchange(CurrentTextHandler(), std::move(Handler));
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
