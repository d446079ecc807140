// SPDX-License-Identifier: Apache-2.0
// The database panel's connect command and the table panel's table choice.
#include "UnitMain.h"

#include "Application.h"
#include "ConnectionProfile.h"
#include "Dialogs.h"
#include "FieldRows.h"
#include "LoginDialog.h"
#include "StringConvert.h"
#include "TableNameModel.h"
#include "ui_UnitMain.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QTreeWidgetItem>

void TFormMain::ConnectDatabaseHandlers() {
  ConnectHandler(ui->btOpen, &QPushButton::clicked, this, [this] { btOpenClick(); });
  // activated: the user's choice of an entry, also of the one already shown.
  ConnectHandler(ui->cbTable, &QComboBox::activated, this, [this] { cbTableClick(); });

  ADOConnection1.BeforeConnect = [this](TADOConnection& Sender) {
    ADOConnection1BeforeConnect(Sender);
  };
  ADOConnection1.AfterConnect = [this](TADOConnection& Sender) {
    ADOConnection1AfterConnect(Sender);
  };
  ADOConnection1.BeforeDisconnect = [this](TADOConnection& Sender) {
    ADOConnection1BeforeDisconnect(Sender);
  };
  ADOConnection1.AfterDisconnect = [this](TADOConnection& Sender) {
    ADOConnection1AfterDisconnect(Sender);
  };
  ADOConnection1.SetLoginDialog(
      [this](const std::string& UserName) { return dialogs::Login(this, UserName); });
}

void TFormMain::CloseConnection() {
  if (ADOConnection1.Connected()) ADOConnection1.Close();
}

void TFormMain::btOpenClick() {
  // The connection handlers let the message loop run: a second press of the
  // button meanwhile would start a connect inside this one.
  if (FConnecting) return;
  const QScopedValueRollback<bool> connecting(FConnecting, true);  // off again also after an error

  FSession.BeginConnect();
  ServerName.clear();
  // Kind 4 reads its DSN file here; an error ends the command before any opening.
  const TConnectionProfile profile =
      MakeConnection({ui->rbSw1->isChecked(), ui->cbSelDB->currentIndex(), S(ui->edServer->text()),
                      S(ui->edDatabase->text()), S(ui->edFileName->text()), S(ui->edDSN->text()),
                      S(ui->edConnect->text())});
  ServerName = profile.ServerName;

  bool connected = false;
  try {
    connected = FSession.Connect(profile, S(ui->edUser->text()), S(ui->edPass->text()),
                                 ui->cbLogin->isChecked());
  } catch (...) {
    ui->stbInfoPanel0->setText(tr("接続エラー"));
    unsetCursor();
    throw;
  }
  if (!connected) {
    dialogs::ShowMessage(tr("接続に失敗しました。"));
    return;
  }

  FTableNames->Clear();
  std::vector<std::string> names;
  FSession.TableNames(names);
  FTableNames->SetNames(names);
  ui->cbTable->setCurrentIndex(-1);  // no entry chosen until the user picks one
  ui->stbInfoPanel1->setText(Q(TableCountText(names.size())));
  ShowPanel(2);
  ui->lvField->clear();
  UpdateFormatEditors();
}

std::string TFormMain::ReadDsnFile(const std::string& Path) const {
  return ::ReadDsnFile(Path);
}

void TFormMain::ADOConnection1BeforeConnect(TADOConnection& /*Sender*/) {
  setCursor(Qt::WaitCursor);
  ui->stbInfoPanel0->setText(tr("接続中..."));
  QCoreApplication::processEvents();
}

void TFormMain::ADOConnection1AfterConnect(TADOConnection& /*Sender*/) {
  unsetCursor();
  ui->stbInfoPanel0->setText(Q(ConnectedStatusText(ServerName, FSession.DatabaseName())));
  QCoreApplication::processEvents();
}

void TFormMain::ADOConnection1BeforeDisconnect(TADOConnection& /*Sender*/) {
  unsetCursor();
  ui->stbInfoPanel0->setText(tr("接続を閉じています..."));
  QCoreApplication::processEvents();
}

void TFormMain::ADOConnection1AfterDisconnect(TADOConnection& /*Sender*/) {
  unsetCursor();
  ui->stbInfoPanel0->clear();
  ui->stbInfoPanel1->clear();
  QCoreApplication::processEvents();
}

void TFormMain::cbTableClick() {
  if (!ADOConnection1.Connected()) return;
  // The kind chosen now decides the key lookup (kWindowKeys), in either mode.
  const std::vector<TDescribedField> fields = FSession.DescribeTable(
      S(ui->cbTable->currentText()), kWindowKeys, ui->cbSelDB->currentIndex());
  ui->lvField->clear();
  // Added in one go: the list lays itself out once, also for a table of many fields.
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(fields.size()));
  for (const TDescribedField& field : fields) items.append(field_rows::MakeRow(field).release());
  ui->lvField->addTopLevelItems(items);  // the list owns them from here
  UpdateFormatEditors();
}

void TFormMain::GetPrimaryKeys(std::vector<std::string>& Keys, const std::string& TableName,
                               int Kind) {
  const std::vector<std::string> keys = FSession.PrimaryKeys(TableName, kWindowKeys, Kind).Marks;
  Keys.insert(Keys.end(), keys.begin(), keys.end());
}
