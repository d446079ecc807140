// SPDX-License-Identifier: Apache-2.0
// The format folder commands: reload the format list, open the folder.
#include "Application.h"
#include "Dialogs.h"
#include "ProgramFolders.h"
#include "StringConvert.h"
#include "UnitFormat.h"
#include "UnitMain.h"
#include "ui_UnitMain.h"

#include <QDesktopServices>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QUrl>

#include <sys/stat.h>

#include <deque>
#include <map>

namespace {

// Passes a double click on an entry's text (not on its check box) to a
// function; the list handles every event as usual.
class TEntryDoubleClickFilter : public QObject {
public:
  // The list becomes the filter's parent and so deletes it, which keeps FList valid for the
  // filter's whole life.
  TEntryDoubleClickFilter(QListWidget& List, std::function<void(int Row)> OnDoubleClick)
      : QObject(&List), FList(List), FOnDoubleClick(std::move(OnDoubleClick)) {}

  // Expects to be installed on the list's viewport, because indexAt takes viewport coordinates. A
  // double click below the last entry gives an invalid index and is passed over. The base class
  // result lets the event go on to the list.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonDblClick) {
      const QPoint at = static_cast<const QMouseEvent&>(*Event).position().toPoint();
      const QModelIndex index = FList.indexAt(at);
      if (index.isValid() && !OnCheckBox(index, at)) FOnDoubleClick(index.row());
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  // Asks the style where it draws the check box instead of assuming a size, so the test follows
  // the desktop's style. The rectangle and At are both in viewport coordinates.
  bool OnCheckBox(const QModelIndex& Index, const QPoint& At) const {
    QStyleOptionViewItem option;
    option.initFrom(&FList);
    option.rect = FList.visualRect(Index);
    // Without this flag the style lays the entry out as one that has no check box.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        FList.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &FList);
    return box.contains(At);
  }

  QListWidget& FList;
  std::function<void(int Row)> FOnDoubleClick;
};

// Whether Name can be a new format's file name in the format folder.
QString NewFileNameProblem(const QString& Name) {
  if (Name == QStringLiteral(".txt")) {
    return QCoreApplication::translate("TFormMain", "ファイル名の .txt の前に名前がありません。");
  }
  if (!Name.endsWith(QStringLiteral(".txt"))) {
    return QCoreApplication::translate("TFormMain",
                                       "ファイル名は .txt で終わる名前にしてください。");
  }
  if (Name.contains(QLatin1Char('/')) || Name.startsWith(QLatin1Char('.'))) {
    return QCoreApplication::translate(
        "TFormMain", "ファイル名に「/」は使えません。また「.」で始めることもできません。");
  }
  return QString();
}

bool PathExists(const std::string& Path) {
  struct stat info {};
  // lstat looks at a link itself, so a link whose target is gone still counts as an existing name.
  return ::lstat(Path.c_str(), &info) == 0;
}

}  // namespace

void TFormMain::SetUpFormatCommands() {
  // The theme's icons come after the first paint: looking them up reads the
  // icon theme's index, which would delay the window. Until then the buttons
  // show a blank icon of the same size, so that nothing moves.
  QPixmap blank(style()->pixelMetric(QStyle::PM_SmallIconSize),
                style()->pixelMetric(QStyle::PM_SmallIconSize));
  // A new pixmap's content is undefined until it is filled.
  blank.fill(Qt::transparent);
  ui->miFormatReload->setIcon(QIcon(blank));
  ui->miFormatFolder->setIcon(QIcon(blank));
  // F5 works wherever the focus is in the window.
  ui->miFormatReload->setShortcutContext(Qt::WindowShortcut);
  addAction(ui->miFormatReload);
  ui->btnReload->setDefaultAction(ui->miFormatReload);
  ui->btnFolder->setDefaultAction(ui->miFormatFolder);
  // pmFormat must exist by now; SetUpControls creates it and adds the two tick commands before
  // calling this method.
  pmFormat->addSeparator();
  pmFormat->addAction(ui->miFormatEdit);
  pmFormat->addAction(ui->miFormatNew);
  pmFormat->addSeparator();
  pmFormat->addAction(ui->miFormatReload);
  pmFormat->addAction(ui->miFormatFolder);
  // A double click on an entry's text opens its editor; the filter belongs to the list.
  TEntryDoubleClickFilter* doubleClicks =
      std::make_unique<TEntryDoubleClickFilter>(*ui->cbOutList, [this](int Row) {
        // Qt calls the filter directly, not through ConnectHandler, so the error handling has to
        // be wrapped around the call here.
        RunHandler([&] {
          // miFormatEditClick works on the current row, so the row has to be set first.
          ui->cbOutList->setCurrentRow(Row);
          miFormatEditClick();
        });
      }).release();
  ui->cbOutList->viewport()->installEventFilter(doubleClicks);
}

void TFormMain::ConnectFormatHandlers() {
  ConnectHandler(ui->miFormatReload, &QAction::triggered, this, [this] { miFormatReloadClick(); });
  ConnectHandler(ui->miFormatFolder, &QAction::triggered, this, [this] { miFormatFolderClick(); });
  ConnectHandler(ui->miFormatEdit, &QAction::triggered, this, [this] { miFormatEditClick(); });
  ConnectHandler(ui->miFormatNew, &QAction::triggered, this, [this] { miFormatNewClick(); });
}

void TFormMain::miFormatReloadClick() {
  // The run addresses formats by their list position; the list changes
  // after it.
  if (FGenerating) {
    // A flag, not a count: several requests during one run leave a single reload waiting.
    FReloadQueued = true;
    return;
  }
  FReloadQueued = false;
  ReloadFormats();
}

// Example: titles A (ticked), B, A (not ticked) are reloaded as A, A, C. The first A is ticked
// again, the second is not, and C stays unticked as LoadFormats created it.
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
      // Looking up a new title creates an empty queue, so such an entry keeps the state it was
      // loaded with.
      if (kept.empty()) continue;
      list->item(i)->setCheckState(kept.front());
      kept.pop_front();
    }
  };

  const std::string problem = platform::PrepareFormatFolder(FFolders);
  // A problem is only reported here; the load is still tried, unlike in the folder and new-format
  // commands, which stop.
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
    dialogs::ShowMessage(tr("フォーマットフォルダを開けませんでした。\n%1").arg(shown));
  }
}

void TFormMain::miFormatEditClick() {
  const int row = ui->cbOutList->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= FFormatFiles.size()) {
    dialogs::ShowMessage(tr("編集するフォーマットを一覧で選んでください。"));
    return;
  }
  OpenFormatEditor(FFormatFiles[static_cast<std::size_t>(row)]);
}

void TFormMain::miFormatNewClick() {
  const std::string problem = platform::PrepareFormatFolder(FFolders);
  if (!problem.empty()) {
    dialogs::ShowMessage(Q(problem));
    return;
  }
  // The dialog and its errors open over this window, whichever window is
  // active; after an error it asks again from the name as typed.
  QString typed = QStringLiteral("new_format.txt");
  for (;;) {
    const std::optional<QString> name =
        dialogs::AskText(tr("新しいフォーマットのファイル名（.txt で終わる名前）:"), typed, this);
    if (!name) return;
    typed = *name;
    const QString trimmed = name->trimmed();
    QString wrong = NewFileNameProblem(trimmed);
    const std::string file = S(trimmed);
    const std::string path = FFolders.FormatFolder + file;
    if (wrong.isEmpty()) {
      const bool open =
          std::any_of(FEditors.begin(), FEditors.end(),
                      [&](const QPointer<TFormFormat>& E) { return E && E->Path() == path; });
      if (PathExists(path) || open) {
        wrong = tr("%1 はすでにあります。別の名前にしてください。").arg(trimmed);
      }
    }
    if (wrong.isEmpty()) {
      OpenFormatEditor(file);
      return;
    }
    dialogs::ShowMessage(wrong, dialogs::MessageKind::Error, this);
  }
}

void TFormMain::OpenFormatEditor(const std::string& FileName) {
  const std::string path = FFolders.FormatFolder + FileName;
  FEditors.erase(std::remove_if(FEditors.begin(), FEditors.end(),
                                [](const QPointer<TFormFormat>& E) { return E.isNull(); }),
                 FEditors.end());
  for (const QPointer<TFormFormat>& editor : FEditors) {
    if (editor->Path() == path) {
      editor->show();
      editor->raise();
      editor->activateWindow();
      return;
    }
  }
  TFormFormat* editor = std::make_unique<TFormFormat>(path).release();  // deletes itself on close
  editor->setObjectName(QStringLiteral("frmFormat%1").arg(FEditors.size()));
  editor->SetRunInputs(PreviewInputs());
  editor->SetOtherTitles(TitlesBesides(FileName));
  editor->OnFileChanged = [this](TFormFormat&) {
    // As F5: the list reloads and the ticks stay by title.
    miFormatReloadClick();
  };
  FEditors.emplace_back(editor);
  editor->show();
}

TRunInputs TFormMain::PreviewInputs() const {
  if (ui->lvField->topLevelItemCount() > 0) return RunInputs();
  TRunInputs example = ExampleRunInputs();
  if (ADOConnection1.Connected()) {
    example.DatabaseName = FSession.DatabaseName();
    example.Names = FSession.NameRules();
  }
  return example;
}

// FileName is the bare name without the folder, as stored in FFormatFiles. A row beyond the end of
// FFormatFiles counts as another format.
std::vector<std::string> TFormMain::TitlesBesides(const std::string& FileName) const {
  std::vector<std::string> titles;
  for (int i = 0; i < ui->cbOutList->count(); ++i) {
    const bool own = static_cast<std::size_t>(i) < FFormatFiles.size() &&
                     FFormatFiles[static_cast<std::size_t>(i)] == FileName;
    if (!own) titles.push_back(S(ui->cbOutList->item(i)->text()));
  }
  return titles;
}

void TFormMain::UpdateFormatEditors() {
  // With no editor left, the preview inputs need not be built at all.
  if (std::none_of(FEditors.begin(), FEditors.end(),
                   [](const QPointer<TFormFormat>& E) { return !E.isNull(); })) {
    return;
  }
  const TRunInputs inputs = PreviewInputs();
  for (const QPointer<TFormFormat>& editor : FEditors) {
    if (editor.isNull()) continue;
    editor->SetRunInputs(inputs);
    const std::string& path = editor->Path();
    // Cuts the folder off: for "/f/a.txt" rfind gives 2, and the text from 3 is "a.txt". Without a
    // slash, npos + 1 wraps to 0 and the whole path is kept.
    editor->SetOtherTitles(TitlesBesides(path.substr(path.rfind('/') + 1)));
  }
}

// Works in two passes so that a cancel leaves every editor open: all are asked first, and closing
// starts only after the last one agrees. On false, closeEvent keeps the main window open too.
bool TFormMain::CloseFormatEditors() {
  for (const QPointer<TFormFormat>& editor : FEditors) {
    if (!editor.isNull() && !editor->ConfirmClose()) return false;
  }
  for (const QPointer<TFormFormat>& editor : FEditors) {
    if (!editor.isNull()) editor->CloseWithoutAsking();
  }
  FEditors.clear();
  return true;
}

// The icons are set on the actions, so the tool buttons and the menu entries that share them
// change together.
void TFormMain::SetThemeIcons() {
  ui->miFormatReload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  ui->miFormatFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
}
