// SPDX-License-Identifier: Apache-2.0
#include "LoginDialog.h"

#include "Fonts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

// Asks for a user name and password in a small form, or lets an installed handler answer in the
// user's place. Login builds the dialog, takes a yes or no from the handler or from exec, and
// reads the boxes only after a yes. The handler is one static function object that Login and
// SetLoginDialogHandler share; it stays empty until one is set.
dialogs::LoginDialogHandler& CurrentLoginHandler() {
  static dialogs::LoginDialogHandler handler;
  return handler;
}

// A child widget owned by Parent (Qt deletes it with its parent).
template <class T, class... Args>
T* Child(Args&&... Arguments) {
  // release() gives up ownership, so the arguments must name a parent, or nothing deletes the
  // object.
  return std::make_unique<T>(std::forward<Args>(Arguments)...).release();
}

}  // namespace

TLoginDialog::TLoginDialog(const QString& UserName, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      edLoginUser(Child<QLineEdit>(UserName, this)),
      edLoginPass(Child<QLineEdit>(this)) {
  setObjectName(QStringLiteral("LoginDialog"));
  setWindowTitle(tr("データベース ログイン"));
  setFont(fonts::PGothic(12));
  edLoginUser->setObjectName(QStringLiteral("edLoginUser"));
  edLoginPass->setObjectName(QStringLiteral("edLoginPass"));
  edLoginPass->setEchoMode(QLineEdit::Password);
  edLoginUser->setMinimumWidth(200);

  auto* form = Child<QFormLayout>(this);
  form->addRow(Child<QLabel>(tr("ユーザー名"), this), edLoginUser);
  form->addRow(Child<QLabel>(tr("パスワード"), this), edLoginPass);

  auto* buttons = Child<QDialogButtonBox>(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("キャンセル"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);

  (UserName.isEmpty() ? edLoginUser : edLoginPass)->setFocus();
}

TLoginEntries TLoginDialog::Entries() const {
  return {edLoginUser->text().toStdString(), edLoginPass->text().toStdString()};
}

namespace dialogs {

std::optional<TLoginEntries> Login(QWidget* Parent, const std::string& UserName) {
  TLoginDialog dialog(QString::fromStdString(UserName), Parent);
  bool confirmed = false;
  // An empty function tests as false, which leads to the real modal dialog.
  if (const LoginDialogHandler& handler = CurrentLoginHandler()) {
    confirmed = handler(dialog);
  } else {
    confirmed = dialog.exec() == QDialog::Accepted;
  }
  // Only a refusal gives nothing; a confirmed dialog with empty boxes still gives entries, holding
  // empty strings.
  if (!confirmed) return std::nullopt;
  return dialog.Entries();
}

// The exchange hands back the previous handler, so a caller can restore it with a second call.
LoginDialogHandler SetLoginDialogHandler(LoginDialogHandler Handler) {
  return std::exchange(CurrentLoginHandler(), std::move(Handler));
}

}  // namespace dialogs
