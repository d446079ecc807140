// SPDX-License-Identifier: Apache-2.0
// Message boxes and open-file dialogs go through here, so that tests can
// answer them without a modal dialog ever opening.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace dialogs {

enum class MessageKind { Information, Error };

// A message box with one OK button, titled with the application's name, over
// Parent (null: the active window). A CR alone or a CR LF in Text breaks the
// line.
void ShowMessage(const QString& Text, MessageKind Kind = MessageKind::Information,
                 QWidget* Parent = nullptr);

// Sets the dialog's file name to InitialName and shows the dialog. Gives the
// chosen file's full path, or nothing when the user cancels.
std::optional<QString> OpenFile(QFileDialog& Dialog, const QString& InitialName);

// What to do with unsaved changes.
enum class SaveChoice { Save, Discard, Cancel };

// Asks Text with the buttons 保存, 破棄 and キャンセル.
SaveChoice AskSaveChanges(const QString& Text);

// Asks Text with the buttons はい and いいえ; true for はい.
bool AskYesNo(const QString& Text);

// Asks for a line of text under Label, starting from Initial, in a dialog
// over Parent (null: the active window); nothing when the user cancels.
std::optional<QString> AskText(const QString& Label, const QString& Initial,
                               QWidget* Parent = nullptr);

// Replacements for tests. While one is installed, no box or dialog shows and
// the handler answers instead. Each setter returns the handler it replaces;
// an empty function restores the real dialogs.
using MessageHandler = std::function<void(MessageKind Kind, const QString& Text)>;
MessageHandler SetMessageHandler(MessageHandler Handler);

using FileDialogHandler =
    std::function<std::optional<QString>(QFileDialog& Dialog, const QString& InitialName)>;
FileDialogHandler SetFileDialogHandler(FileDialogHandler Handler);

using SaveChoiceHandler = std::function<SaveChoice(const QString& Text)>;
SaveChoiceHandler SetSaveChoiceHandler(SaveChoiceHandler Handler);

using YesNoHandler = std::function<bool(const QString& Text)>;
YesNoHandler SetYesNoHandler(YesNoHandler Handler);

using TextHandler =
    std::function<std::optional<QString>(const QString& Label, const QString& Initial)>;
TextHandler SetTextHandler(TextHandler Handler);

// Sends the messages of the core units (platform::ShowMessage) to ShowMessage.
void InstallCoreMessageHook();

}  // namespace dialogs
