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

bool FileExists(const std::string& Path) {
  struct stat info {};
  return ::stat(Path.c_str(), &info) == 0;
}

std::string FileNameOf(const std::string& Path) {
  const std::string::size_type slash = Path.rfind('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

QString LineList(const std::vector<int>& Lines) {
  QStringList numbers;
  for (int line : Lines) numbers << QString::number(line);
  return numbers.join(QStringLiteral("、"));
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
  connect(ui->meFormat->document(), &QTextDocument::modificationChanged, this,
          [this] { UpdateTitle(); });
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
  ConnectHandler(&FWatcher, &QFileSystemWatcher::fileChanged, this,
                 [this] { FileChangedOnDisk(); });
}

void TFormFormat::Load(const std::string& Bytes) {
  FFile = platform::DecodeTemplateFile(Bytes);
  FDiskBytes = Bytes;
  // Loading is no edit: the undo history and the modified mark start here.
  ui->meFormat->setPlainText(Q(FFile.Text));
  ui->meFormat->document()->setModified(false);
  UpdatePreview();
}

bool TFormFormat::Modified() const {
  return ui->meFormat->document()->isModified();
}

void TFormFormat::SetRunInputs(const TRunInputs& Inputs) {
  FInputs = Inputs;
  UpdatePreview();
}

void TFormFormat::SetOtherTitles(std::vector<std::string> Titles) {
  FOtherTitles = std::move(Titles);
  UpdateProblems();
}

void TFormFormat::TextChanged() {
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
  const std::string text = S(ui->meFormat->toPlainText());
  ui->meFormatPreview->SetText(FPreview.Expand(text, FileNameOf(FPath), FInputs));
  UpdateProblems(text);
}

void TFormFormat::UpdateProblems() {
  UpdateProblems(S(ui->meFormat->toPlainText()));
}

void TFormFormat::UpdateProblems(const std::string& text) {
  TTemplateCheckInput input;
  input.Text = text;
  input.FileName = FileNameOf(FPath);
  input.OtherTitles = FOtherTitles;
  input.LoneLineFeeds = FFile.LoneLineFeeds;
  std::vector<TTemplateProblem> problems = CheckTemplate(input);
  for (int line : platform::LinesNotEncodable(text, FFile.Encoding)) {
    problems.push_back(
        {line,
         "Shift-JIS で保存できない文字があります（保存のときに UTF-8 で保存するか尋ねます）"});
  }
  std::stable_sort(
      problems.begin(), problems.end(),
      [](const TTemplateProblem& A, const TTemplateProblem& B) { return A.Line < B.Line; });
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
  setWindowTitle(QStringLiteral("フォーマットの編集 - %1[*]").arg(Q(FileNameOf(FPath))));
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
  ui->lbFindStatus->setText(found ? QString() : QStringLiteral("見つかりません"));
}

bool TFormFormat::miFormatSaveClick() {
  platform::TTemplateFile file = FFile;
  file.Text = S(ui->meFormat->toPlainText());
  const std::vector<int> lost = platform::LinesNotEncodable(file.Text, file.Encoding);
  if (!lost.empty()) {
    if (!dialogs::AskYesNo(QStringLiteral("%1 行目の文字は Shift-JIS で保存できません。\n"
                                          "UTF-8 で保存しますか？")
                               .arg(LineList(lost)))) {
      return false;
    }
    file.Encoding = platform::TTemplateEncoding::Utf8;
  }
  // A new format never replaces a file that appeared meanwhile.
  if (FNew && FileExists(FPath)) {
    dialogs::ShowMessage(
        QStringLiteral("%1 はすでにあります。別の名前で新規作成してください。").arg(Q(FPath)),
        dialogs::MessageKind::Error);
    return false;
  }
  const std::string bytes = platform::EncodeTemplateFile(file);
  const int error = platform::SaveFile(FPath, bytes);
  if (error != 0) {
    dialogs::ShowMessage(QStringLiteral("%1 を保存できませんでした。\n%2")
                             .arg(Q(FPath), QString::fromLocal8Bit(std::strerror(error))),
                         dialogs::MessageKind::Error);
    return false;
  }
  file.LoneLineFeeds.clear();
  file.MixedLineEnds = false;
  FFile = std::move(file);
  FDiskBytes = bytes;
  FOnDisk = true;
  FNew = false;
  ui->meFormat->document()->setModified(false);
  WatchFile();
  statusBar()->showMessage(QStringLiteral("保存しました"), 5000);
  UpdateProblems();
  if (OnSaved) OnSaved(*this);
  return true;
}

void TFormFormat::FileChangedOnDisk() {
  if (!FileExists(FPath)) {
    // The text stays; a save writes the file again.
    FOnDisk = false;
    ui->meFormat->document()->setModified(true);
    statusBar()->showMessage(
        QStringLiteral("ファイルがほかのプログラムで削除されました。保存すると書き直します。"));
    return;
  }
  WatchFile();  // a file replaced by a rename is a new file to watch
  const std::string bytes = platform::ReadFileBytes(FPath);
  FOnDisk = true;
  if (bytes == FDiskBytes) return;  // our own save, or the same bytes again
  QString question =
      QStringLiteral("%1 がほかのプログラムで変更されました。読み込み直しますか？").arg(Q(FPath));
  if (Modified()) question += QStringLiteral("\n編集中の変更は失われます。");
  if (dialogs::AskYesNo(question)) {
    Load(bytes);
    statusBar()->clearMessage();
  } else {
    // Asked once for this change; the editor's text now differs from the file.
    FDiskBytes = bytes;
    ui->meFormat->document()->setModified(true);
  }
}

void TFormFormat::WatchFile() {
  if (!FWatcher.files().isEmpty()) FWatcher.removePaths(FWatcher.files());
  if (FileExists(FPath)) FWatcher.addPath(Q(FPath));
}

bool TFormFormat::ConfirmClose() {
  if (!Modified()) return true;
  switch (dialogs::AskSaveChanges(
      QStringLiteral("%1 の変更を保存しますか？").arg(Q(FileNameOf(FPath))))) {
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
  FClosing = true;
  close();
}

void TFormFormat::closeEvent(QCloseEvent* Event) {
  bool mayClose = FClosing;
  if (!mayClose) RunHandler([&] { mayClose = ConfirmClose(); });
  if (mayClose) {
    Event->accept();
  } else {
    Event->ignore();
  }
}
