// SPDX-License-Identifier: Apache-2.0
// The data-access layer's login dialog: asks for the user name (filled in) and
// the password before a connection opens. Tests answer it through the seam
// below, so that no modal dialog ever blocks them.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "ADOConnection.h"

class QLineEdit;

class TLoginDialog : public QDialog {
  Q_OBJECT
public:
  // UserName is filled in; the password box masks what is typed and starts
  // empty. The focus goes to the password when there is a user name.
  explicit TLoginDialog(const QString& UserName, QWidget* Parent = nullptr);

  QLineEdit* UserNameBox() const { return edLoginUser; }
  QLineEdit* PasswordBox() const { return edLoginPass; }
  TLoginEntries Entries() const;

private:
  QLineEdit* edLoginUser;
  QLineEdit* edLoginPass;
};

namespace dialogs {

// Shows the login dialog modally over Parent with UserName filled in. Gives
// the entries when the user confirms, nothing when the user cancels.
std::optional<TLoginEntries> Login(QWidget* Parent, const std::string& UserName);

// Replacement for tests: while installed, Login builds the dialog but does not
// show it; the handler may change its boxes and returns true for OK, false
// for cancel. Returns the handler it replaces; an empty function restores the
// real dialog.
using LoginDialogHandler = std::function<bool(TLoginDialog& Dialog)>;
LoginDialogHandler SetLoginDialogHandler(LoginDialogHandler Handler);

}  // namespace dialogs
