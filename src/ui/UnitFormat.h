// SPDX-License-Identifier: Apache-2.0
// The format editor: one template file's text, its problems and a live
// preview of its expansion beside it.
#pragma once

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormatPreview.h"
#include "TemplateCheck.h"
#include "TemplateFile.h"

class TTemplateHighlighter;

namespace Ui {
class TFormFormat;
}

class TFormFormat : public QMainWindow {
  Q_OBJECT
public:
  // Edits the template file Path (in the format folder). A new file (one
  // that does not exist yet) starts from the skeleton and is written by the
  // first save.
  explicit TFormFormat(const std::string& Path, QWidget* Parent = nullptr);
  ~TFormFormat() override;

  TFormFormat(const TFormFormat&) = delete;
  TFormFormat& operator=(const TFormFormat&) = delete;

  // The text a new format starts from: a title and one field line.
  static std::string SkeletonText(const std::string& Title);

  const std::string& Path() const { return FPath; }
  bool Modified() const;

  // What the preview expands for: the table panel's fields and flags and the
  // connection's names; with no table, the example table.
  void SetRunInputs(const TRunInputs& Inputs);
  // The titles of the other formats of the list, for titles given twice.
  void SetOtherTitles(std::vector<std::string> Titles);

  // Saves the text into the file; false when it was not saved.
  bool miFormatSaveClick();
  // Asks 保存 / 破棄 / キャンセル when the text has unsaved changes; true
  // when the editor may close (saved, discarded, or nothing to save).
  bool ConfirmClose();
  // Runs a preview that waits, at once.
  void UpdatePreview();
  // Looks at the file on disk: a change (in place, by a new file renamed over
  // it, or by a file removed and written again) offers to load it again; a
  // file gone keeps the text and is watched for until it comes back.
  void FileChangedOnDisk();
  // Closes the editor without asking: the question was asked already.
  void CloseWithoutAsking();

  // Called after each save and each load of the file changed on disk, for
  // the format list to reload.
  std::function<void(TFormFormat& Editor)> OnFileChanged;

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  void ConnectHandlers();
  void Load(const std::string& Bytes);
  QString EditedText() const;
  void TextChanged();
  void UpdateProblems();
  void UpdateProblems(const std::string& Text);
  void UpdateTitle();
  void lvProblemClick();
  void miFormatFindClick();
  void FindNext(bool Backward);
  void WatchFile();
  void FollowDiskText();
  bool AskAboutDisk(const QString& Question);

  const std::unique_ptr<Ui::TFormFormat> ui;
  const std::string FPath;
  platform::TTemplateFile FFile;  // the encoding, line ends and tail the file keeps
  std::string FDiskBytes;         // what the file held when last read, written or asked about
  QString FDiskText;              // the text of FDiskBytes as the editor shows it
  bool FOnDisk = false;           // the file exists (or existed when last looked at)
  bool FNew = false;              // a new file that no save has written yet
  TRunInputs FInputs = ExampleRunInputs();
  std::vector<std::string> FOtherTitles;
  std::vector<TTemplateProblem> FProblems;  // as the list shows them
  TFormatPreview FPreview;
  // A preview is posted behind the events that wait: a burst of keys makes
  // one preview, of the text as it stands after the last of them.
  bool FPreviewPending = false;
  QFileSystemWatcher FWatcher;  // the file, or its folder while the file is missing
  // The watcher's events of one write (a file made and then filled) make one
  // look at the file once they stop.
  QTimer FDiskCheck;
  bool FAskingAboutDisk = false;                 // a question about the file on disk is open
  bool FDiskCheckAgain = false;                  // the file changed while it was open
  TTemplateHighlighter* FHighlighter = nullptr;  // a child of the document
  bool FClosing = false;
};
