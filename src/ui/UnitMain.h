// SPDX-License-Identifier: Apache-2.0
// The main window: tool bar, navigation tree, work panels and status bar, the
// switching between the panels, and the window's start and end.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ADOQuery.h"
#include "ADOTable.h"
#include "FormatPreview.h"
#include "GenerationSession.h"
#include "ProgramFolders.h"

class QFileDialog;
class QMenu;
class QRadioButton;
class QTreeWidgetItem;
class TIni_Main;
class TFormFormat;
class TTableNameModel;

namespace Ui {
class TFormMain;
}

class TFormMain : public QMainWindow {
  Q_OBJECT
public:
  // ExePath is the executable's full path: the format folder and the settings
  // file lie beside it, or in the user's folders when no format folder does
  // (platform::ProgramFolders). Empty means the running program's own path.
  // FormCreate runs as part of the construction.
  explicit TFormMain(const std::string& ExePath = {}, QWidget* Parent = nullptr);
  ~TFormMain() override;  // runs FormDestroy

  TFormMain(const TFormMain&) = delete;
  TFormMain& operator=(const TFormMain&) = delete;

  // Window handlers.
  void FormCreate();
  void FormResize();
  void FormClose();
  void FormDestroy();

  // Shows work panel Number (0, 1, 2, 3 or 5) alone, filling the work area;
  // any other number hides every panel. The tree's selection stays.
  void ShowPanel(int Number);

  void trvMainClick();
  void trvMainCollapsing(QTreeWidgetItem* Node);
  void btnExitClick();
  // Shows the version dialog; the work waiting for the first paint is done first.
  void imgSub1Click();

  // Work that can wait for the window's first paint: Task runs right after
  // it, in the order given, or earlier when a handler needs it first (the
  // version dialog's click). A task given after the first paint runs at once.
  void AfterFirstPaint(std::function<void()> Task);

  // Empties cbOutList and loads the formats of FolderPath (ending in "/").
  // Loads the format list; with TitlesFirst large templates get only their
  // titles, their bodies following in LoadFormatBodies.
  void LoadFormats(const std::string& FolderPath, bool TitlesFirst = false);
  // Reads the bodies that a load of titles first left; nothing when none is
  // left. Whatever uses the formats' text calls it first.
  void LoadFormatBodies();

  // Mode rule of the two radio buttons; Sender is the button switched on.
  void rbSw1Click(QObject* Sender);
  // Kind rule of the database kind list.
  void cbSelDBClick();
  // File pickers for edFileName and edDSN.
  void btFileClick();
  void btFile2Click();

protected:
  void resizeEvent(QResizeEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  // The window's first paint is followed by the theme icons of the tool bar.
  bool event(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void SetUpControls();
  void ConnectHandlers();

  // --- Database panel and table panel (UnitMainConnect.cpp) ---
  void ConnectDatabaseHandlers();
  // Closes the database connection when one is open.
  void CloseConnection();
  // The connect command of btOpen.
  void btOpenClick();
  // The attribute text of the ODBC file DSN at Path.
  std::string ReadDsnFile(const std::string& Path) const;
  // Cursor and status panels around the opening and closing of the connection.
  void ADOConnection1BeforeConnect(TADOConnection& Sender);
  void ADOConnection1AfterConnect(TADOConnection& Sender);
  void ADOConnection1BeforeDisconnect(TADOConnection& Sender);
  void ADOConnection1AfterDisconnect(TADOConnection& Sender);
  // Lists the fields of the table chosen in cbTable.
  void cbTableClick();
  // Adds the primary-key column names of TableName to Keys (SQL Server kind only).
  void GetPrimaryKeys(std::vector<std::string>& Keys, const std::string& TableName, int Kind);

  TADOConnection ADOConnection1;
  TTableNameModel* FTableNames = nullptr;  // cbTable's names, a child of cbTable
  TADOTable ADOTable1{ADOConnection1};
  TADOQuery ADOQuery1{ADOConnection1};
  // The road of a run on the three objects above: the database name and name
  // rules of the connection, the table chosen last (TableName), its fields.
  TGenerationSession FSession{ADOConnection1, ADOTable1, ADOQuery1};
  bool FConnecting = false;  // the connect command is running
  // --- end of database panel and table panel ---

  // --- Format folder commands (UnitMainFormats.cpp) ---
  void SetUpFormatCommands();
  void ConnectFormatHandlers();
  // Reloads the format list from the format folder, as at start; entries keep
  // their ticks by title. During a generation run it waits for the run's end.
  void miFormatReloadClick();
  // Opens the format folder in the desktop's file manager.
  void miFormatFolderClick();
  void ReloadFormats();
  // The tool bar's icons from the icon theme, given after the first paint.
  void SetThemeIcons();
  bool FThemeIconsAsked = false;  // and the templates' bodies
  // Runs the tasks of AfterFirstPaint that are still waiting.
  void RunAfterFirstPaint();
  std::vector<std::function<void()>> FAfterFirstPaint;
  bool FFirstPaintDone = false;
  // Opens the template of the chosen format entry in an editor.
  void miFormatEditClick();
  // Asks for a file name and opens an editor on a new template of that name.
  void miFormatNewClick();
  // Opens the format file FileName of the format folder in its editor, or
  // brings its open editor to the front.
  void OpenFormatEditor(const std::string& FileName);
  // What the editors' previews expand for: the chosen table's fields and
  // flags, or the example table; and the titles of the other formats.
  TRunInputs PreviewInputs() const;
  void UpdateFormatEditors();
  std::vector<std::string> TitlesBesides(const std::string& FileName) const;
  // Asks each editor with unsaved changes; false when one of them cancels.
  bool CloseFormatEditors();
  platform::ProgramFolders FFolders;      // decided by FormCreate
  bool FReloadQueued = false;             // a reload waits for the generation run
  std::vector<std::string> FFormatFiles;  // the file of each entry of the format list
  std::vector<QPointer<TFormFormat>> FEditors;
  // --- end of format folder commands ---

  // --- Field flags and the generation run (UnitMainGenerate.cpp) ---
  void ConnectGenerationHandlers();
  // Toggles a flag of the selected field row: the left button the output
  // flag, the right button the where flag; other buttons change nothing.
  void lvFieldMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& Pos);
  // The same from the keyboard, on the current field row: Space toggles its
  // output flag, Shift+Space its where flag; other keys change nothing.
  void lvFieldKeyDown(int Key, Qt::KeyboardModifiers Shift);
  void btOutClick();
  void miFormatChkOnClick();
  void miFormatChkOffClick();
  // The generation run. A press while a run lets the message loop run is
  // kept and runs once the current run has ended, each in its own tab.
  void btSrcMakeClick();
  void GenerationRun();
  // The fields and flags of the table panel, as a run expands them.
  TRunInputs RunInputs() const;
  // Shows the result text of the tab the user selected.
  void tcPageChange();
  void SelectResultTab(int Index);
  void ShowResultText(const std::string& Text);
  bool FGenerating = false;    // a run is going on
  int FQueuedRuns = 0;         // presses of the generate button during a run
  bool FSelectingTab = false;  // the program itself changes the selected tab
  // --- end of field flags and the generation run ---
  QFileDialog* FileDialog(QFileDialog*& Dialog, const char* Name, const QString& Filter);
  int32_t WindowStateNumber() const;
  void ApplyWindowState(int32_t State);

  const std::unique_ptr<Ui::TFormMain> ui;
  const std::string FExePath;
  QMenu* pmFormat = nullptr;
  QFileDialog* odMDB = nullptr;  // made on first use
  QFileDialog* odDNS = nullptr;  // made on first use

  std::string ServerName;
  // DatabaseName and TableName are the session's (FSession).
  std::array<std::string, 64> Pages;
  int32_t PageIndex = 0;
};

// The settings object of the program while the main window lives (from
// FormCreate to FormDestroy); null before and after.
TIni_Main* MainSettings();
