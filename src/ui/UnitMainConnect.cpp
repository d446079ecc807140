// SPDX-License-Identifier: Apache-2.0
// The database panel's connect command and the table panel's table choice.
#include "UnitMain.h"

#include "Application.h"
#include "ConnectionProfile.h"
#include "Dialogs.h"
#include "FieldCatalogue.h"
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

  if (ADOConnection1.Connected()) ADOConnection1.Close();
  ServerName.clear();
  DatabaseName.clear();
  // Kind 4 reads its DSN file here; an error ends the command before any opening.
  const TConnectionProfile profile =
      MakeConnection({ui->rbSw1->isChecked(), ui->cbSelDB->currentIndex(), S(ui->edServer->text()),
                      S(ui->edDatabase->text()), S(ui->edFileName->text()), S(ui->edDSN->text()),
                      S(ui->edConnect->text())});
  ServerName = profile.ServerName;
  DatabaseName = profile.DatabaseName;
  ADOConnection1.SetConnectionString(profile.ConnectionString);
  ADOConnection1.SetLoginPrompt(ui->cbLogin->isChecked());

  try {
    ADOConnection1.Open(S(ui->edUser->text()), S(ui->edPass->text()));
  } catch (...) {
    ui->stbInfoPanel0->setText(QStringLiteral("接続エラー"));
    unsetCursor();
    throw;
  }
  if (!ADOConnection1.Connected()) {
    dialogs::ShowMessage(QStringLiteral("接続に失敗しました。"));
    return;
  }
  FNameRules = NameRulesOf(ADOConnection1);

  FTableNames->Clear();
  std::vector<std::string> names;
  ADOConnection1.GetTableNames(names);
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
  ui->stbInfoPanel0->setText(QStringLiteral("接続中..."));
  QCoreApplication::processEvents();
}

void TFormMain::ADOConnection1AfterConnect(TADOConnection& /*Sender*/) {
  unsetCursor();
  ui->stbInfoPanel0->setText(Q(ConnectedStatusText(ServerName, DatabaseName)));
  QCoreApplication::processEvents();
}

void TFormMain::ADOConnection1BeforeDisconnect(TADOConnection& /*Sender*/) {
  unsetCursor();
  ui->stbInfoPanel0->setText(QStringLiteral("接続を閉じています..."));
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
  TableName = S(ui->cbTable->currentText());
  if (ADOTable1.Active()) ADOTable1.Close();
  ADOTable1.SetTableName(TableName);
  ADOTable1.Open();

  std::vector<std::string> keys;
  GetPrimaryKeys(keys, TableName, ui->cbSelDB->currentIndex());

  const std::vector<TFieldRow> rows = MakeFieldRows(ADOTable1.FieldList(), keys);
  FFieldFacts.clear();
  for (const TField& field : ADOTable1.FieldList())
    FFieldFacts.push_back(FactsOf(field, keys, ADOConnection1.DbmsName()));
  ui->lvField->clear();
  // Added in one go: the list lays itself out once, also for a table of many fields.
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(rows.size()));
  for (const TFieldRow& row : rows) {
    items.append(std::make_unique<QTreeWidgetItem>(QStringList{Q(row.Caption), Q(row.TypeLabel),
                                                               Q(row.SizeText), Q(row.OutputFlag),
                                                               Q(row.WhereFlag)})
                     .release());
  }
  ui->lvField->addTopLevelItems(items);  // the list owns them from here
  ADOTable1.Close();
  UpdateFormatEditors();
}

void TFormMain::GetPrimaryKeys(std::vector<std::string>& Keys, const std::string& TableName,
                               int Kind) {
  LookUpPrimaryKeys(ADOQuery1, TableName, Kind, Keys);
}
