// The format editor: one template file's text, its problems and a live
// preview of its expansion beside it.
#pragma once

#include <QFileSystemWatcher>
#include <QMainWindow>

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
  // The text of the file on disk changed or went away.
  void FileChangedOnDisk();
  // Closes the editor without asking: the question was asked already.
  void CloseWithoutAsking();

  // Called after each save, for the format list to reload.
  std::function<void(TFormFormat& Editor)> OnSaved;

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  void ConnectHandlers();
  void Load(const std::string& Bytes);
  void TextChanged();
  void UpdateProblems();
  void UpdateProblems(const std::string& Text);
  void UpdateTitle();
  void lvProblemClick();
  void miFormatFindClick();
  void FindNext(bool Backward);
  void WatchFile();

  const std::unique_ptr<Ui::TFormFormat> ui;
  const std::string FPath;
  platform::TTemplateFile FFile;  // the encoding, line ends and tail the file keeps
  std::string FDiskBytes;         // what the file held when last read or written
  bool FOnDisk = false;           // the file exists (or existed when last looked at)
  bool FNew = false;              // a new file that no save has written yet
  TRunInputs FInputs = ExampleRunInputs();
  std::vector<std::string> FOtherTitles;
  std::vector<TTemplateProblem> FProblems;  // as the list shows them
  TFormatPreview FPreview;
  // A preview is posted behind the events that wait: a burst of keys makes
  // one preview, of the text as it stands after the last of them.
  bool FPreviewPending = false;
  QFileSystemWatcher FWatcher;
  TTemplateHighlighter* FHighlighter = nullptr;  // a child of the document
  bool FClosing = false;
};
