// SPDX-License-Identifier: Apache-2.0
#include "UnitMain.h"

#include "Application.h"
#include "ConnectionProfile.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "GridLines.h"
#include "NameCollation.h"
#include "Resources.h"
#include "ScreenFit.h"
#include "SourceView.h"
#include "StringConvert.h"
#include "TableNameModel.h"
#include "UnitFile.h"
#include "UnitMkSql.h"
#include "UnitVer.h"
#include "Unitini.h"
#include "ui_UnitMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QListWidgetItem>
#include <QMenu>
#include <QScreen>

#include <utility>
#include <vector>

namespace {

// The program's one settings object, from FormCreate to FormDestroy.
std::unique_ptr<TIni_Main> Ini_Main;

constexpr int PanelRole = Qt::UserRole;  // a tree node's picture index = its panel number

// The available areas of the session's screens, the primary screen's first.
std::vector<platform::ScreenRect> AvailableScreenAreas() {
  std::vector<platform::ScreenRect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  const auto add = [&areas](const QScreen* Screen) {
    const QRect area = Screen->availableGeometry();
    areas.push_back({area.x(), area.y(), area.width(), area.height()});
  };
  if (primary != nullptr) add(primary);
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) add(screen);
  }
  return areas;
}

// Runs Handler of Window for every emission of Signal; an error that escapes
// the handler goes to the default error handling.
template <class Sender, class Signal>
void Connect(Sender* Source, Signal Event, TFormMain* Window, void (TFormMain::*Handler)()) {
  ConnectHandler(Source, Event, Window, [Window, Handler] { (Window->*Handler)(); });
}

// Switches a radio button on or off. On runs its toggled handlers when it was
// off (and switches the other one of the group off); off runs nothing the
// window listens to. A Qt group never lets its checked button go off by
// itself, so exclusivity is lifted for that moment.
void SetRadio(QRadioButton* Button, bool On) {
  if (On) {
    Button->setChecked(true);
  } else if (Button->isChecked()) {
    Button->setAutoExclusive(false);
    Button->setChecked(false);
    Button->setAutoExclusive(true);
  }
}

}  // namespace

TIni_Main* MainSettings() {
  return Ini_Main.get();
}

TFormMain::TFormMain(const std::string& ExePath, QWidget* Parent)
    : QMainWindow(Parent),
      ui(std::make_unique<Ui::TFormMain>()),
      FExePath(ExePath.empty() ? S(QCoreApplication::applicationFilePath()) : ExePath) {
  resources::Init();
  setFont(fonts::PGothic(12));  // before the controls exist: they take it without a font change
  ui->setupUi(this);
  SetUpControls();
  ConnectHandlers();
  RunHandler([this] { FormCreate(); });
}

TFormMain::~TFormMain() {
  RunHandler([this] { FormDestroy(); });
}

void TFormMain::SetUpControls() {
  setWindowIcon(resources::AppIcon());
  move(252, 107);                           // the layout's place; the settings replace it
  setContextMenuPolicy(Qt::NoContextMenu);  // no menu for hiding the tool bar

  ui->btnExit->setIcon(resources::ExitIcon());
  // The table list keeps its names in one buffer (see TableNameModel.h).
  FTableNames = std::make_unique<TTableNameModel>(ui->cbTable).release();
  ui->cbTable->setModel(FTableNames);

  QTreeWidgetItem* root = ui->trvMain->topLevelItem(0);
  QTreeWidgetItem* database = root->child(0);
  const std::pair<QTreeWidgetItem*, int> nodes[] = {
      {root, 0}, {database, 1}, {database->child(0), 2}, {root->child(1), 3}, {root->child(2), 5}};
  for (const auto& [node, index] : nodes) {
    node->setIcon(0, resources::TreeIcon(index));
    node->setData(0, PanelRole, index);
  }
  ui->Splitter1->setStretchFactor(0, 0);
  ui->Splitter1->setStretchFactor(1, 1);
  ui->Splitter1->setSizes({169, width() - 169 - ui->Splitter1->handleWidth()});

  const std::pair<QLabel*, int> pictures[] = {
      {ui->imgSub1, 0}, {ui->imgSub2, 1}, {ui->imgSub3, 2}, {ui->imgSub4, 3}, {ui->imgSub5, 5}};
  for (const auto& [picture, index] : pictures) picture->setPixmap(resources::HeaderPicture(index));

  // Labels size themselves to their text, as far as it needs more room than
  // the layout gives; their left and top edges stay.
  for (QLabel* label : {ui->lbSub2_1, ui->lbSub2_2, ui->lbSub2_3, ui->lbSub2_4, ui->lbSub2_5,
                        ui->lbSub2_6, ui->lbSub2_7, ui->Label11, ui->Label3}) {
    const QSize needed = label->sizeHint();
    label->resize(std::max(label->width(), needed.width()),
                  std::max(label->height(), needed.height()));
  }
  // The command buttons widen the same way, to the right where the panel has
  // room, for a text longer than the button (the English ones).
  for (QPushButton* button : {ui->btOpen, ui->btOut, ui->btSrcMake}) {
    button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
  }
  // The kind list widens the same way, so that the long ODBC entries can be
  // read in the closed box too. Its size hint measures every entry as it is;
  // a box set to adjust to its contents would also be resized by Qt, from a
  // timer, to the hint's height.
  ui->cbSelDB->resize(std::max(ui->cbSelDB->width(), ui->cbSelDB->sizeHint().width()),
                      ui->cbSelDB->height());
  // Result tabs keep the width of their caption instead of sharing the row.
  ui->tcPage->setExpanding(false);

  const int columnWidths[] = {150, 100, 80, 70, 70};
  for (int column = 0; column < 5; ++column) {
    ui->lvField->header()->resizeSection(column, columnWidths[column]);
  }
  ui->lvField->setItemDelegate(std::make_unique<TGridLinesDelegate>(ui->lvField).release());

  ui->cbOutList->setFont(fonts::PGothic(15));
  ui->meSQL->setFont(fonts::Code(15));

  pmFormat = std::make_unique<QMenu>(this).release();
  pmFormat->setObjectName(QStringLiteral("pmFormat"));
  pmFormat->addAction(ui->miFormatChkOn);
  pmFormat->addAction(ui->miFormatChkOff);
  connect(ui->cbOutList, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    pmFormat->popup(ui->cbOutList->viewport()->mapToGlobal(At));
  });
  SetUpFormatCommands();

  ui->stbInfo->addWidget(ui->stbInfoPanel0);
  ui->stbInfo->addWidget(ui->stbInfoPanel1);
  ui->stbInfo->addWidget(ui->stbInfoPanel2, 1);
  ui->stbInfoPanel0->setFixedWidth(250);
  ui->stbInfoPanel1->setFixedWidth(150);
  for (QLabel* panel : {ui->stbInfoPanel0, ui->stbInfoPanel1, ui->stbInfoPanel2}) {
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
  }
  ui->stbInfoPanel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ui->stbInfoPanel2->setText(tr("Sorvane V1.0　　"));
}

void TFormMain::ConnectHandlers() {
  Connect(ui->btnExit, &QToolButton::clicked, this, &TFormMain::btnExitClick);
  Connect(ui->trvMain, &TNavTree::Click, this, &TFormMain::trvMainClick);
  connect(ui->trvMain, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* Node) { RunHandler([&] { trvMainCollapsing(Node); }); });
  // A radio button runs the mode handler when it is switched on, by a click
  // or by the program, never when it goes off.
  for (QRadioButton* button : {ui->rbSw1, ui->rbSw2}) {
    connect(button, &QRadioButton::toggled, this, [this, button](bool On) {
      if (On) RunHandler([&] { rbSw1Click(button); });
    });
  }
  // activated: only the user's choice; setting the entry runs nothing.
  Connect(ui->cbSelDB, &QComboBox::activated, this, &TFormMain::cbSelDBClick);
  Connect(ui->btFile, &QPushButton::clicked, this, &TFormMain::btFileClick);
  Connect(ui->btFile2, &QPushButton::clicked, this, &TFormMain::btFile2Click);
  Connect(ui->imgSub1, &TPictureLabel::Click, this, &TFormMain::imgSub1Click);
  ConnectDatabaseHandlers();
  ConnectGenerationHandlers();
  ConnectFormatHandlers();
}

void TFormMain::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  RunHandler([this] { FormResize(); });
}

bool TFormMain::event(QEvent* Event) {
  const bool handled = QMainWindow::event(Event);
  // UpdateRequest paints the window; after the first one, the icons and the
  // bodies of large templates, whose titles the list already shows.
  if (!FThemeIconsAsked && Event->type() == QEvent::UpdateRequest) {
    FThemeIconsAsked = true;
    QMetaObject::invokeMethod(
        this, [this] { RunHandler([this] { SetThemeIcons(); }); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [this] { RunHandler([this] { LoadFormatBodies(); }); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [this] { RunHandler([this] { RunAfterFirstPaint(); }); }, Qt::QueuedConnection);
  }
  return handled;
}

void TFormMain::AfterFirstPaint(std::function<void()> Task) {
  if (FFirstPaintDone) {
    Task();
    return;
  }
  FAfterFirstPaint.push_back(std::move(Task));
}

void TFormMain::RunAfterFirstPaint() {
  FFirstPaintDone = true;
  // A task may add another one, which then runs at once.
  const std::vector<std::function<void()>> tasks = std::exchange(FAfterFirstPaint, {});
  for (const std::function<void()>& task : tasks) task();
}

void TFormMain::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  if (Event->type() == QEvent::WindowStateChange) RunHandler([this] { FormResize(); });
}

void TFormMain::closeEvent(QCloseEvent* Event) {
  bool editorsClosed = false;
  RunHandler([&] { editorsClosed = CloseFormatEditors(); });
  if (!editorsClosed) {
    Event->ignore();
    return;
  }
  RunHandler([this] { FormClose(); });
  Event->accept();
}

void TFormMain::FormCreate() {
  ui->trvMain->expandAll();
  ShowPanel(1);
  while (ui->tcPage->count() > 0) ui->tcPage->removeTab(0);
  PageIndex = 0;

  // Beside the executable, or in the user's folders for an installed program.
  FFolders = platform::PrepareProgramFolders(FExePath, platform::UserEnvironment::FromProcess());
  if (!FFolders.Problem.empty()) dialogs::ShowMessage(Q(FFolders.Problem));
  LoadFormats(FFolders.FormatFolder, true);

  Ini_Main = std::make_unique<TIni_Main>();
  Ini_Main->SetIniFileName(FFolders.SettingsFile);
  Ini_Main->SetAutoSave(true);
  Ini_Main->Load();

  // All five are read first: applying them resizes the window, and FormResize
  // writes into the same object.
  const int32_t top = Ini_Main->Top();
  const int32_t left = Ini_Main->Left();
  const int32_t newWidth = Ini_Main->Width();
  const int32_t newHeight = Ini_Main->Height();
  const int32_t state = Ini_Main->State();
  // Bounds from another screen set-up (a monitor that is gone, another scale
  // factor) could put the title bar out of reach: they are fitted onto a
  // screen. Bounds that the screens show are applied as they are stored.
  const platform::ScreenRect place =
      platform::FitToScreens({left, top, newWidth, newHeight}, AvailableScreenAreas());
  move(x(), place.Top);
  move(place.Left, y());
  resize(place.Width, height());
  resize(width(), place.Height);
  ApplyWindowState(state);

  SetRadio(ui->rbSw1, Ini_Main->Sw1());
  SetRadio(ui->rbSw2, Ini_Main->Sw2());
  ui->cbLogin->setChecked(Ini_Main->Login());
  const int32_t kind = Ini_Main->SelDB();
  ui->cbSelDB->setCurrentIndex(kind >= 0 && kind < ui->cbSelDB->count() ? kind : -1);

  ui->edFileName->setText(Q(Ini_Main->FileName()));
  ui->edDSN->setText(Q(Ini_Main->DSN()));
  ui->edServer->setText(Q(Ini_Main->Server()));
  ui->edDatabase->setText(Q(Ini_Main->Database()));
  ui->edUser->setText(Q(Ini_Main->User()));
  ui->edPass->setText(Q(Ini_Main->Pass()));

  const std::vector<bool> ticks =
      FormatTicks(Ini_Main->Format(), static_cast<std::size_t>(ui->cbOutList->count()));
  for (int i = 0; i < ui->cbOutList->count(); ++i) {
    ui->cbOutList->item(i)->setCheckState(ticks[static_cast<std::size_t>(i)] ? Qt::Checked
                                                                             : Qt::Unchecked);
  }
  TSourceView::LastSave() = {Q(Ini_Main->SaveFolder()), Ini_Main->SaveLf()};

  cbSelDBClick();
}

void TFormMain::FormResize() {
  if (!Ini_Main) return;
  const int32_t state = WindowStateNumber();
  Ini_Main->SetState(state);
  if (state == 0) {
    Ini_Main->SetTop(y());
    Ini_Main->SetLeft(x());
    Ini_Main->SetWidth(width());
    Ini_Main->SetHeight(height());
  }
}

void TFormMain::FormClose() {
  CloseConnection();
  if (!Ini_Main) return;
  Ini_Main->SetTop(y());
  Ini_Main->SetLeft(x());
  Ini_Main->SetHeight(height());
  Ini_Main->SetWidth(width());
  Ini_Main->SetState(WindowStateNumber());

  Ini_Main->SetSw1(ui->rbSw1->isChecked());
  Ini_Main->SetSw2(ui->rbSw2->isChecked());
  Ini_Main->SetLogin(ui->cbLogin->isChecked());
  Ini_Main->SetSelDB(ui->cbSelDB->currentIndex());

  Ini_Main->SetFileName(S(ui->edFileName->text()));
  Ini_Main->SetDSN(S(ui->edDSN->text()));
  Ini_Main->SetServer(S(ui->edServer->text()));
  Ini_Main->SetDatabase(S(ui->edDatabase->text()));
  Ini_Main->SetUser(S(ui->edUser->text()));
  Ini_Main->SetPass(S(ui->edPass->text()));

  std::vector<bool> ticks;
  for (int i = 0; i < ui->cbOutList->count(); ++i) {
    ticks.push_back(ui->cbOutList->item(i)->checkState() == Qt::Checked);
  }
  Ini_Main->SetFormat(FormatText(ticks));
  Ini_Main->SetSaveFolder(S(TSourceView::LastSave().Folder));
  Ini_Main->SetSaveLf(TSourceView::LastSave().Lf);
}

void TFormMain::FormDestroy() {
  // The destructor of the settings object writes the settings file.
  std::unique_ptr<TIni_Main> settings = std::move(Ini_Main);
  settings.reset();
}

void TFormMain::ShowPanel(int Number) {
  const std::pair<int, QWidget*> panels[] = {
      {0, ui->pnlSub1}, {1, ui->pnlSub2}, {2, ui->pnlSub3}, {3, ui->pnlSub4}, {5, ui->pnlSub6}};
  for (const auto& [number, panel] : panels) {
    if (number != Number) panel->hide();
  }
  for (const auto& [number, panel] : panels) {
    if (number == Number) panel->show();
  }
}

void TFormMain::trvMainClick() {
  const QList<QTreeWidgetItem*> selected = ui->trvMain->selectedItems();
  if (selected.isEmpty()) return;
  ShowPanel(selected.constFirst()->data(0, PanelRole).toInt());
}

void TFormMain::trvMainCollapsing(QTreeWidgetItem* Node) {
  // Every node stays open for the whole run. A collapse of all nodes forgets
  // them only after it has reported each one, so open them all again once it
  // is done as well.
  if (Node != nullptr) Node->setExpanded(true);
  QMetaObject::invokeMethod(ui->trvMain, &QTreeView::expandAll, Qt::QueuedConnection);
}

void TFormMain::btnExitClick() {
  close();
}

void TFormMain::imgSub1Click() {
  RunAfterFirstPaint();  // the main block's version dialog among them
  if (FormVer != nullptr) FormVer->exec();
}

void TFormMain::LoadFormats(const std::string& FolderPath, bool TitlesFirst) {
  QListWidget* list = ui->cbOutList;
  list->clear();
  const auto addEntry = [list](const std::string& Title) {
    auto entry = std::make_unique<QListWidgetItem>(Q(Title));
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    list->addItem(entry.release());
    return static_cast<int32_t>(list->count() - 1);
  };
  const auto showMessage = [](const std::string& Text) { dialogs::ShowMessage(Q(Text)); };
  if (TitlesFirst) {
    LoadFormatTitles(FolderPath, addEntry, showMessage);
  } else {
    LoadFormatTable(FolderPath, addEntry, showMessage);
  }
  // The loader's own listing, in its order: the file of each entry.
  FFormatFiles = LoadedFormatFiles();
  UpdateFormatEditors();
}

void TFormMain::LoadFormatBodies() {
  if (!FormatBodiesPending()) return;
  QListWidget* list = ui->cbOutList;
  LoadPendingFormatBodies(
      [list](int32_t Entry, const std::string& Title) {
        if (QListWidgetItem* item = list->item(Entry)) item->setText(Q(Title));
      },
      [this, list](int32_t Count) {
        while (list->count() > Count) {
          const std::unique_ptr<QListWidgetItem> gone(list->takeItem(list->count() - 1));
        }
        FFormatFiles.resize(std::min(FFormatFiles.size(), static_cast<std::size_t>(Count)));
        UpdateFormatEditors();
      },
      [](const std::string& Text) { dialogs::ShowMessage(Q(Text)); });
}

void TFormMain::rbSw1Click(QObject* Sender) {
  const bool profile = Sender == ui->rbSw1;
  for (QWidget* input : std::initializer_list<QWidget*>{
           ui->cbSelDB, ui->edFileName, ui->edServer, ui->edDatabase, ui->edUser, ui->edPass,
           ui->lbSub2_1, ui->lbSub2_2, ui->lbSub2_3, ui->lbSub2_4, ui->lbSub2_5, ui->lbSub2_6,
           ui->lbSub2_7}) {
    input->setEnabled(profile);
  }
  ui->edConnect->setEnabled(!profile);
  if (profile) cbSelDBClick();
}

void TFormMain::cbSelDBClick() {
  const TKindInputs* kind = InputsOfKind(ui->cbSelDB->currentIndex());
  if (kind == nullptr) return;  // no kind chosen: nothing changes
  const TKindInputs& on = *kind;
  for (QWidget* input : {static_cast<QWidget*>(ui->edFileName), static_cast<QWidget*>(ui->btFile),
                         static_cast<QWidget*>(ui->lbSub2_2)}) {
    input->setEnabled(on.File);
  }
  for (QWidget* input : {static_cast<QWidget*>(ui->edDSN), static_cast<QWidget*>(ui->btFile2),
                         static_cast<QWidget*>(ui->lbSub2_3)}) {
    input->setEnabled(on.Dsn);
  }
  ui->edServer->setEnabled(on.Server);
  ui->lbSub2_4->setEnabled(on.Server);
  ui->edDatabase->setEnabled(on.Database);
  ui->lbSub2_5->setEnabled(on.Database);
}

QFileDialog* TFormMain::FileDialog(QFileDialog*& Dialog, const char* Name, const QString& Filter) {
  if (Dialog == nullptr) {
    Dialog = std::make_unique<QFileDialog>(this).release();
    Dialog->setObjectName(QLatin1String(Name));
    Dialog->setNameFilter(Filter);
    Dialog->setAcceptMode(QFileDialog::AcceptOpen);
    Dialog->setFileMode(QFileDialog::AnyFile);  // a name that does not exist is accepted
    Dialog->setSizeGripEnabled(true);
  }
  return Dialog;
}

void TFormMain::btFileClick() {
  QFileDialog* dialog = FileDialog(odMDB, "odMDB", QStringLiteral("Access(*.mdb)"));
  if (const auto chosen = dialogs::OpenFile(*dialog, ui->edFileName->text())) {
    ui->edFileName->setText(*chosen);
  }
}

void TFormMain::btFile2Click() {
  QFileDialog* dialog = FileDialog(odDNS, "odDNS", tr("データソース名(*.dsn)"));
  if (const auto chosen = dialogs::OpenFile(*dialog, ui->edDSN->text())) {
    ui->edDSN->setText(*chosen);
  }
}

int32_t TFormMain::WindowStateNumber() const {
  const Qt::WindowStates state = windowState();
  if (state & Qt::WindowMinimized) return 1;
  if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) return 2;
  return 0;
}

void TFormMain::ApplyWindowState(int32_t State) {
  switch (State) {
    case 1:
      setWindowState(Qt::WindowMinimized);
      break;
    case 2:
      setWindowState(Qt::WindowMaximized);
      break;
    default:  // 0, and any value that names no state
      setWindowState(Qt::WindowNoState);
      break;
  }
}
