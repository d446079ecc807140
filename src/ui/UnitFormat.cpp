// SPDX-License-Identifier: Apache-2.0
#include "UnitFormat.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidgetItem>

#include <sys/stat.h>
#include <cstring>

#include "Application.h"
#include "AtomicFile.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "StringConvert.h"
#include "TemplateCheck.h"
#include "TemplateHighlighter.h"
#include "TemplateReader.h"
#include "ui_UnitFormat.h"

namespace {

// Tells whether anything stands at Path, a folder included; a stat that fails for whatever reason
// counts as absent.
bool FileExists(const std::string& Path) {
  struct stat info {};
  return ::stat(Path.c_str(), &info) == 0;
}

std::string FileNameOf(const std::string& Path) {
  const std::string::size_type slash = Path.rfind('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

std::string FolderOf(const std::string& Path) {
  const std::string::size_type slash = Path.rfind('/');
  return slash == std::string::npos ? std::string(".") : Path.substr(0, slash + 1);
}

// How long the file stays quiet before the editor reads it: a program that
// removes a file and writes it anew, or writes it in several pieces, is done.
constexpr int kDiskQuietMs = 100;

QString LineList(const std::vector<int>& Lines) {
  QStringList numbers;
  for (int line : Lines) numbers << QString::number(line);
  return numbers.join(QCoreApplication::translate("TFormFormat", "、", "between line numbers"));
}

}  // namespace

TFormFormat::TFormFormat(const std::string& Path, QWidget* Parent)
    : QMainWindow(Parent), ui(std::make_unique<Ui::TFormFormat>()), FPath(Path) {
  ui->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  ui->meFormat->setFont(fonts::Code(15));
  ui->meFormatPreview->setFont(fonts::Code(15));
  ui->pnFind->hide();
  ui->lvProblem->setColumnWidth(0, 60);
  ui->spFormatText->setSizes({520, 120});
  ui->spFormat->setSizes({560, 520});
  FHighlighter = std::make_unique<TTemplateHighlighter>(ui->meFormat->document()).release();
  FDiskCheck.setSingleShot(true);
  FDiskCheck.setInterval(kDiskQuietMs);

  if (FileExists(FPath)) {
    Load(platform::ReadFileBytes(FPath));
    FOnDisk = true;
  } else {
    // A new format: written by the first save, in UTF-8 with LF line ends.
    std::string title = FileNameOf(FPath);
    if (title.size() > 4) title.resize(title.size() - 4);  // without ".txt"
    FFile = platform::TTemplateFile();
    FFile.Text = SkeletonText(title);
    ui->meFormat->setPlainText(Q(FFile.Text));
    ui->meFormat->document()->setModified(true);
    FNew = true;
  }
  ConnectHandlers();
  WatchFile();
  UpdateTitle();
  UpdatePreview();
}

// Defined here because deleting ui needs the complete Ui::TFormFormat, which the header only
// declares.
TFormFormat::~TFormFormat() = default;

std::string TFormFormat::SkeletonText(const std::string& Title) {
  return "# " + Title +
         "\n"
         "# 「#」で始まり、イコール記号を含まない行はコメントです。\n"
         "# 「##F」で始まる行は出力フィールドごとに繰り返され、###FIELD# "
         "がフィールド名になります。\n"
         "#TITLE=" +
         Title +
         "\n"
         "#AUTOQUO=ON\n"
         "#FIELDSEP=,\n"
         "SELECT\n"
         "##F    ###FIELD#\n"
         "FROM ###TABLE#\n";
}

void TFormFormat::ConnectHandlers() {
  connect(ui->meFormat, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });
  connect(ui->meFormat->document(), &QTextDocument::modificationChanged, this, [this] {
    FollowDiskText();
    UpdateTitle();
  });
  ConnectHandler(ui->miFormatSave, &QAction::triggered, this, [this] { miFormatSaveClick(); });
  ConnectHandler(ui->miFormatClose, &QAction::triggered, this, [this] { close(); });
  connect(ui->miFormatUndo, &QAction::triggered, ui->meFormat, &QPlainTextEdit::undo);
  connect(ui->miFormatRedo, &QAction::triggered, ui->meFormat, &QPlainTextEdit::redo);
  ConnectHandler(ui->miFormatFind, &QAction::triggered, this, [this] { miFormatFindClick(); });
  ConnectHandler(ui->miFormatFindNext, &QAction::triggered, this, [this] { FindNext(false); });
  ConnectHandler(ui->miFormatFindPrevious, &QAction::triggered, this, [this] { FindNext(true); });
  ConnectHandler(ui->btFindNext, &QToolButton::clicked, this, [this] { FindNext(false); });
  ConnectHandler(ui->btFindPrevious, &QToolButton::clicked, this, [this] { FindNext(true); });
  ConnectHandler(ui->edFind, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
  connect(ui->btFindClose, &QToolButton::clicked, this, [this] {
    ui->pnFind->hide();
    ui->meFormat->setFocus();
  });
  ConnectHandler(ui->lvProblem, &QTreeWidget::itemClicked, this, [this] { lvProblemClick(); });
  ConnectHandler(ui->lvProblem, &QTreeWidget::itemActivated, this, [this] { lvProblemClick(); });
  connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { FDiskCheck.start(); });
  connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { FDiskCheck.start(); });
  ConnectHandler(&FDiskCheck, &QTimer::timeout, this, [this] { FileChangedOnDisk(); });
}

void TFormFormat::Load(const std::string& Bytes) {
  FFile = platform::DecodeTemplateFile(Bytes);
  FDiskBytes = Bytes;
  // Loading is no edit: the undo history and the modified mark start here.
  ui->meFormat->setPlainText(Q(FFile.Text));
  FDiskText = EditedText();
  ui->meFormat->document()->setModified(false);
  UpdatePreview();
}

// The text as typed. toPlainText() would turn a no-break space into a
// blank, and a save would then change characters the user never touched; the
// raw text keeps them and only has the blocks' separators to turn into line
// ends.
QString TFormFormat::EditedText() const {
  QString text = ui->meFormat->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

bool TFormFormat::Modified() const {
  return ui->meFormat->document()->isModified();
}

void TFormFormat::SetRunInputs(const TRunInputs& Inputs) {
  FInputs = Inputs;
  UpdatePreview();
}

// Other formats' titles matter to the check only, so the preview is not expanded again.
void TFormFormat::SetOtherTitles(std::vector<std::string> Titles) {
  FOtherTitles = std::move(Titles);
  UpdateProblems();
}

void TFormFormat::FollowDiskText() {
  // Modified is the text as against the file: an edit undone by hand (a
  // character typed and taken away) leaves no mark. The lengths first, so
  // that most keys compare no text.
  QTextDocument* document = ui->meFormat->document();
  const bool differs = FNew || !FOnDisk || document->characterCount() != FDiskText.size() + 1 ||
                       EditedText() != FDiskText;
  if (document->isModified() != differs) document->setModified(differs);
}

void TFormFormat::TextChanged() {
  FollowDiskText();
  // Typing never waits for the preview: it runs once the keys that wait
  // have been taken, for the text as it stands then.
  if (FPreviewPending) return;
  FPreviewPending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (FPreviewPending) RunHandler([this] { UpdatePreview(); });
      },
      Qt::QueuedConnection);
}

void TFormFormat::UpdatePreview() {
  FPreviewPending = false;
  const std::string text = S(EditedText());
  ui->meFormatPreview->SetText(FPreview.Expand(text, FileNameOf(FPath), FInputs));
  UpdateProblems(text);
}

void TFormFormat::UpdateProblems() {
  UpdateProblems(S(EditedText()));
}

void TFormFormat::UpdateProblems(const std::string& text) {
  TTemplateCheckInput input = CheckInputOf(FFile, text);
  input.FileName = FileNameOf(FPath);
  input.OtherTitles = FOtherTitles;
  const std::vector<TTemplateProblem> problems = CheckTemplate(input);
  // The list is made again only when the problems changed: most keys change none.
  const auto same = [](const TTemplateProblem& A, const TTemplateProblem& B) {
    return A.Line == B.Line && A.Text == B.Text;
  };
  if (std::equal(problems.begin(), problems.end(), FProblems.begin(), FProblems.end(), same)) {
    return;
  }
  FProblems = problems;
  QTreeWidget* list = ui->lvProblem;
  list->clear();
  QList<QTreeWidgetItem*> items;
  for (const TTemplateProblem& problem : problems) {
    auto item = std::make_unique<QTreeWidgetItem>(
        QStringList{QString::number(problem.Line), Q(problem.Text)});
    item->setData(0, Qt::UserRole, problem.Line);
    items.append(item.release());
  }
  list->addTopLevelItems(items);
}

void TFormFormat::UpdateTitle() {
  setWindowTitle(tr("フォーマットの編集 - %1[*]").arg(Q(FileNameOf(FPath))));
  setWindowModified(Modified());
}

void TFormFormat::lvProblemClick() {
  const QTreeWidgetItem* item = ui->lvProblem->currentItem();
  if (item == nullptr) return;
  ui->meFormat->GoToLine(item->data(0, Qt::UserRole).toInt());
}

void TFormFormat::miFormatFindClick() {
  ui->pnFind->show();
  const QString selected = ui->meFormat->textCursor().selectedText();
  // selectedText() puts a paragraph separator where a line ends, so a selection over several lines
  // is not taken as the search text; the previous text then stays.
  if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) {
    ui->edFind->setText(selected);
  }
  ui->edFind->setFocus();
  ui->edFind->selectAll();
}

void TFormFormat::FindNext(bool Backward) {
  if (ui->edFind->text().isEmpty()) {
    miFormatFindClick();
    return;
  }
  const bool found = ui->meFormat->FindText(ui->edFind->text(), Backward);
  ui->lbFindStatus->setText(found ? QString() : tr("見つかりません"));
}

bool TFormFormat::miFormatSaveClick() {
  platform::TTemplateFile file = FFile;
  const QString text = EditedText();
  file.Text = S(text);
  const std::vector<int> lost = platform::LinesNotEncodable(file.Text, file.Encoding);
  if (!lost.empty()) {
    if (!dialogs::AskYesNo(tr("%1 行目の文字は Shift-JIS で保存できません。\n"
                              "UTF-8 で保存しますか？")
                               .arg(LineList(lost)))) {
      return false;
    }
    file.Encoding = platform::TTemplateEncoding::Utf8;
  }
  // A new format never replaces a file that appeared meanwhile.
  if (FNew && FileExists(FPath)) {
    dialogs::ShowMessage(tr("%1 はすでにあります。別の名前で新規作成してください。").arg(Q(FPath)),
                         dialogs::MessageKind::Error);
    return false;
  }
  // A change on disk that the editor has not shown yet (its event still
  // waits, or the file came back other than it went) is never written over
  // without a question.
  if (!FNew && FileExists(FPath) && platform::ReadFileBytes(FPath) != FDiskBytes) {
    if (!AskAboutDisk(tr("%1 はほかのプログラムで変更されています。\n"
                         "上書きして保存しますか？")
                          .arg(Q(FPath)))) {
      FDiskCheck.start();  // offers the change to load
      return false;
    }
  }
  const std::string bytes = platform::EncodeTemplateFile(file);
  const int error = platform::SaveFile(FPath, bytes);
  if (error != 0) {
    dialogs::ShowMessage(tr("%1 を保存できませんでした。\n%2")
                             .arg(Q(FPath), QString::fromLocal8Bit(std::strerror(error))),
                         dialogs::MessageKind::Error);
    return false;
  }
  file.LoneLineFeeds.clear();
  file.MixedLineEnds = false;
  FFile = std::move(file);
  FDiskBytes = bytes;
  FDiskText = text;
  FOnDisk = true;
  FNew = false;
  ui->meFormat->document()->setModified(false);
  WatchFile();
  statusBar()->showMessage(tr("保存しました"), 5000);
  UpdateProblems();
  if (OnFileChanged) OnFileChanged(*this);
  return true;
}

void TFormFormat::FileChangedOnDisk() {
  FDiskCheck.stop();
  if (FNew) return;  // nothing on disk is this editor's yet
  if (FAskingAboutDisk) {
    FDiskCheckAgain = true;  // looked at again once the question is answered
    return;
  }
  // Watched before it is read, so that a write after the read is seen.
  WatchFile();
  if (!FileExists(FPath)) {
    // The text stays; a save writes the file again, and a file that comes
    // back is a changed file.
    if (FOnDisk) {
      FOnDisk = false;
      FollowDiskText();
      statusBar()->showMessage(
          tr("ファイルがほかのプログラムで削除されました。保存すると書き直します。"));
    }
    if (FileExists(FPath)) FDiskCheck.start();  // back before its folder was watched
    return;
  }
  const std::string bytes = platform::ReadFileBytes(FPath);
  const bool cameBack = !FOnDisk;
  FOnDisk = true;
  if (cameBack) statusBar()->clearMessage();
  if (bytes == FDiskBytes) {  // our own save, or the same bytes again
    FollowDiskText();
    return;
  }
  const QString question =
      Modified() ? tr("%1 がほかのプログラムで変更されました。読み込み直しますか？\n"
                      "編集中の変更は失われます。")
                       .arg(Q(FPath))
                 : tr("%1 がほかのプログラムで変更されました。読み込み直しますか？").arg(Q(FPath));
  if (AskAboutDisk(question)) {
    Load(bytes);
    statusBar()->clearMessage();
    if (OnFileChanged) OnFileChanged(*this);
  } else {
    // Asked once for this change; the editor's text now differs from the file.
    FDiskBytes = bytes;
    FDiskText = Q(platform::DecodeTemplateFile(bytes).Text);
    FollowDiskText();
  }
}

bool TFormFormat::AskAboutDisk(const QString& Question) {
  FAskingAboutDisk = true;
  const bool yes = dialogs::AskYesNo(Question);
  FAskingAboutDisk = false;
  if (FDiskCheckAgain) {
    FDiskCheckAgain = false;
    FDiskCheck.start();
  }
  return yes;
}

void TFormFormat::WatchFile() {
  // The file while it is there; while it is missing, its folder, for the
  // file to come back.
  if (!FWatcher.files().isEmpty()) FWatcher.removePaths(FWatcher.files());
  if (!FWatcher.directories().isEmpty()) FWatcher.removePaths(FWatcher.directories());
  if (FNew) return;
  if (FileExists(FPath) && FWatcher.addPath(Q(FPath))) return;
  FWatcher.addPath(Q(FolderOf(FPath)));
}

bool TFormFormat::ConfirmClose() {
  if (!Modified()) return true;
  switch (dialogs::AskSaveChanges(tr("%1 の変更を保存しますか？").arg(Q(FileNameOf(FPath))))) {
    case dialogs::SaveChoice::Save:
      return miFormatSaveClick();
    case dialogs::SaveChoice::Discard:
      return true;
    case dialogs::SaveChoice::Cancel:
      break;
  }
  return false;
}

void TFormFormat::CloseWithoutAsking() {
  // Must be set before close(), which runs closeEvent before it returns.
  FClosing = true;
  close();
}

void TFormFormat::closeEvent(QCloseEvent* Event) {
  bool mayClose = FClosing;
  // If ConfirmClose throws, RunHandler shows the error and mayClose stays false, so the window and
  // its text remain.
  if (!mayClose) RunHandler([&] { mayClose = ConfirmClose(); });
  if (mayClose) {
    Event->accept();
  } else {
    Event->ignore();
  }
}
