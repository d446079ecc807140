// The format folder commands: reload the format list, open the folder.
#include "Application.h"
#include "Dialogs.h"
#include "ProgramFolders.h"
#include "StringConvert.h"
#include "UnitMain.h"
#include "ui_UnitMain.h"

#include <QDesktopServices>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QUrl>

#include <deque>
#include <map>

namespace {

const QString FolderNotOpened = QStringLiteral("フォーマットフォルダを開けませんでした。\n");

}  // namespace

void TFormMain::SetUpFormatCommands() {
  ui->miFormatReload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  ui->miFormatFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  // F5 works wherever the focus is in the window.
  ui->miFormatReload->setShortcutContext(Qt::WindowShortcut);
  addAction(ui->miFormatReload);
  ui->btnReload->setDefaultAction(ui->miFormatReload);
  ui->btnFolder->setDefaultAction(ui->miFormatFolder);
  pmFormat->addSeparator();
  pmFormat->addAction(ui->miFormatReload);
  pmFormat->addAction(ui->miFormatFolder);
}

void TFormMain::ConnectFormatHandlers() {
  ConnectHandler(ui->miFormatReload, &QAction::triggered, this, [this] { miFormatReloadClick(); });
  ConnectHandler(ui->miFormatFolder, &QAction::triggered, this, [this] { miFormatFolderClick(); });
}

void TFormMain::miFormatReloadClick() {
  // The run addresses formats by their list position; the list changes
  // after it.
  if (FGenerating) {
    FReloadQueued = true;
    return;
  }
  FReloadQueued = false;
  ReloadFormats();
}

void TFormMain::ReloadFormats() {
  // The ticks of each title in list order: the first entry of a title gets
  // the tick of the first entry that bore it, and so on.
  std::map<QString, std::deque<Qt::CheckState>> ticks;
  QListWidget* list = ui->cbOutList;
  for (int i = 0; i < list->count(); ++i) {
    ticks[list->item(i)->text()].push_back(list->item(i)->checkState());
  }
  const auto restore = [&ticks, list] {
    for (int i = 0; i < list->count(); ++i) {
      std::deque<Qt::CheckState>& kept = ticks[list->item(i)->text()];
      if (kept.empty()) continue;
      list->item(i)->setCheckState(kept.front());
      kept.pop_front();
    }
  };

  const std::string problem = platform::PrepareFormatFolder(FFolders);
  if (!problem.empty()) dialogs::ShowMessage(Q(problem));
  try {
    LoadFormats(FFolders.FormatFolder);
  } catch (...) {
    restore();  // the formats loaded before the failing template
    throw;
  }
  restore();
}

void TFormMain::miFormatFolderClick() {
  const std::string problem = platform::PrepareFormatFolder(FFolders);
  if (!problem.empty()) {
    dialogs::ShowMessage(Q(problem));
    return;
  }
  const std::string& folder = FFolders.FormatFolder;
  if (folder.empty() || !platform::IsFolder(folder) ||
      !QDesktopServices::openUrl(QUrl::fromLocalFile(Q(folder)))) {
    QString shown = Q(folder);
    if (shown.endsWith(QLatin1Char('/'))) shown.chop(1);
    dialogs::ShowMessage(FolderNotOpened + shown);
  }
}
