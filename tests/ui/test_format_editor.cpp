// SPDX-License-Identifier: Apache-2.0
// The format editor on real widgets and real files: opening it from the
// format list, the live preview of the example table and of the table panel,
// the problems under the text, saving in the file's own encoding and line
// ends, new formats, and the questions that keep changes from being lost.
#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>

#include <sys/wait.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ConnectWindowTestSupport.h"
#include "SourceView.h"
#include "SqliteTestSupport.h"
#include "UnitFormat.h"

namespace {

using namespace connect_test;

// Answers the editor's questions instead of showing them, and records them.
class EditorQuestions {
public:
  EditorQuestions() {
    FOldChoice = dialogs::SetSaveChoiceHandler([this](const QString& Text) {
      Asked.push_back(S(Text));
      if (Choices.empty()) {
        ADD_FAILURE() << "unexpected question: " << S(Text);
        return dialogs::SaveChoice::Cancel;
      }
      const dialogs::SaveChoice choice = Choices.front();
      Choices.pop_front();
      return choice;
    });
    FOldYesNo = dialogs::SetYesNoHandler([this](const QString& Text) {
      Asked.push_back(S(Text));
      if (Answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << S(Text);
        return false;
      }
      const bool answer = Answers.front();
      Answers.pop_front();
      return answer;
    });
    FOldText = dialogs::SetTextHandler(
        [this](const QString& Label, const QString& Initial) -> std::optional<QString> {
          Asked.push_back(S(Label));
          Initials.push_back(S(Initial));
          if (Names.empty()) return std::nullopt;
          const QString name = QString::fromStdString(Names.front());
          Names.pop_front();
          return name;
        });
  }
  EditorQuestions(const EditorQuestions&) = delete;
  EditorQuestions& operator=(const EditorQuestions&) = delete;
  ~EditorQuestions() {
    dialogs::SetSaveChoiceHandler(FOldChoice);
    dialogs::SetYesNoHandler(FOldYesNo);
    dialogs::SetTextHandler(FOldText);
  }

  std::deque<dialogs::SaveChoice> Choices;
  std::deque<bool> Answers;
  std::deque<std::string> Names;
  std::vector<std::string> Asked;
  std::vector<std::string> Initials;  // the text each name question started from

private:
  dialogs::SaveChoiceHandler FOldChoice;
  dialogs::YesNoHandler FOldYesNo;
  dialogs::TextHandler FOldText;
};

class FormatEditor : public ConnectWindow {
protected:
  void TearDown() override {
    // Editors left open close without asking; the main window closes last.
    for (TFormFormat* editor : Editors()) editor->CloseWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::string FormatPath(const std::string& Name) const { return Program.Formats() + "/" + Name; }

  static std::vector<TFormFormat*> Editors() {
    std::vector<TFormFormat*> editors;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* editor = qobject_cast<TFormFormat*>(widget);
          editor != nullptr && editor->isVisible()) {
        editors.push_back(editor);
      }
    }
    return editors;
  }

  // Opens the editor of the list entry at Row through its context menu's
  // command: the editor of the Row-th file of the folder in name order.
  TFormFormat* Edit(int Row) const {
    Control<QListWidget>("cbOutList")->setCurrentRow(Row);
    Window->findChild<QAction*>(QStringLiteral("miFormatEdit"))->trigger();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Program.Formats())) {
      if (entry.path().extension() == ".txt") files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    for (TFormFormat* editor : Editors()) {
      if (editor->Path() == FormatPath(files.at(static_cast<std::size_t>(Row)))) return editor;
    }
    ADD_FAILURE() << "no editor for entry " << Row;
    return nullptr;
  }

  static QPlainTextEdit* Text(TFormFormat& Editor) {
    return Editor.findChild<QPlainTextEdit*>(QStringLiteral("meFormat"));
  }
  static std::string Preview(TFormFormat& Editor) {
    return Editor.findChild<TSourceView*>(QStringLiteral("meFormatPreview"))->Utf8Text();
  }
  // The problem rows: line and text.
  static std::vector<std::pair<int, std::string>> Problems(TFormFormat& Editor) {
    std::vector<std::pair<int, std::string>> rows;
    const QTreeWidget* list = Editor.findChild<QTreeWidget*>(QStringLiteral("lvProblem"));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      rows.emplace_back(list->topLevelItem(i)->text(0).toInt(), S(list->topLevelItem(i)->text(1)));
    }
    return rows;
  }
  // Replaces the first From of the editor's text with To: typed key by key
  // when it is ASCII, else put in as a paste would.
  static void Replace(TFormFormat& Editor, const QString& From, const QString& To) {
    QPlainTextEdit* text = Text(Editor);
    QTextCursor found = text->document()->find(From);
    ASSERT_FALSE(found.isNull()) << S(From);
    text->setTextCursor(found);
    const bool ascii =
        std::all_of(To.begin(), To.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
      QTest::keyClicks(text, To);
    } else {
      text->insertPlainText(To);
    }
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    QListWidget* list = Control<QListWidget>("cbOutList");
    for (int i = 0; i < list->count(); ++i) {
      titles.push_back(S(list->item(i)->text()) +
                       (list->item(i)->checkState() == Qt::Checked ? " [x]" : ""));
    }
    return titles;
  }

  std::string StatusOf(TFormFormat& Editor) const {
    return S(Editor.statusBar()->currentMessage());
  }

  EditorQuestions Questions;
};

// Waits, up to a generous limit, for Done: the editor takes in a change on
// disk when the file watcher's event arrives.
bool WaitFor(const std::function<bool()>& Done) {
  return QTest::qWaitFor(Done, 20000);
}

void AppendBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::app);
  out << Bytes;
  ASSERT_TRUE(out.good()) << Path;
}

const char kFieldList[] = "#TITLE=List\n#AUTOQUO=ON\n#FIELDSEP=,\n##F###FIELD#\n-- ###TABLE#\n";

TEST_F(FormatEditor, TypingChangesThePreviewOfTheExampleTable) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  Open();
  TFormFormat* editor = Edit(0);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Preview(*editor), "id, \r\nname, \r\nprice, \r\nordered, \r\nnote\r\n-- example\r\n" +
                                  std::string(58, '-') + "\r\n");
  // Keys typed in a burst: the preview shows the last text once the keys are taken.
  Replace(*editor, QStringLiteral("##F###FIELD#"), QStringLiteral("##F  ###SAMPLE#"));
  // Without #TEXTQ and #DUMMY, text takes an empty dummy in empty quotes.
  const std::string expected = "  0\r\n  \r\n  0\r\n  '2000-01-01'\r\n  \r\n-- example\r\n";
  EXPECT_TRUE(QTest::qWaitFor([&] { return Preview(*editor).rfind(expected, 0) == 0; }))
      << Preview(*editor);
  EXPECT_TRUE(editor->Modified());
  EXPECT_TRUE(editor->isWindowModified());
}

TEST_F(FormatEditor, ThePreviewFollowsTheTablePanelAndTheConnection) {
  db_test::SqliteDatabase database("sqlite_schema.sql");
  WriteBytes(FormatPath("a.txt"),
             "#TITLE=Where\n#WHERESEP=AND\n##W WHERE ###FIELD# = ###Q#x###Q#\n-- ###TABLE#\n");
  Open();
  TFormFormat* editor = Edit(0);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Preview(*editor), " WHERE id = x\r\n-- example\r\n" + std::string(58, '-') + "\r\n");

  UseKind(4);  // no sp_pkeys: the kinds other than SQL Server look up no key
  UseDirect(database.ConnectionString());
  PressConnect();
  ChooseTable("named");
  ASSERT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_FALSE(Rows().empty());
  // No where field yet: the where line gives an empty line, as in a run.
  EXPECT_EQ(Preview(*editor), "\r\n-- named\r\n" + std::string(58, '-') + "\r\n");
  // The right button on a row makes it a where field; the preview follows.
  QTreeWidget* fields = Control<QTreeWidget>("lvField");
  const QTreeWidgetItem* row = fields->topLevelItem(0);
  QTest::mouseClick(fields->viewport(), Qt::RightButton, {}, fields->visualItemRect(row).center());
  const std::string name = S(row->text(0)).substr(2);
  EXPECT_NE(Preview(*editor).find(" WHERE " + name + " = "), std::string::npos) << Preview(*editor);
}

// The colours follow the text as it is typed: a placeholder the line
// replaces in bold, text of the form ###NAME# that it does not with a wavy
// underline, a comment whole.
TEST_F(FormatEditor, TheColoursFollowTheTypedText) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  Open();
  TFormFormat* editor = Edit(0);
  ASSERT_NE(editor, nullptr);
  QPlainTextEdit* text = Text(*editor);
  const auto formatAt = [&](int Line, int Column) {
    const QTextBlock block = text->document()->findBlockByNumber(Line - 1);
    QTextCharFormat format;
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
      if (range.start <= Column && Column < range.start + range.length) format = range.format;
    }
    return format;
  };
  // Line 4 is "##F###FIELD#".
  EXPECT_EQ(formatAt(4, 5).fontWeight(), QFont::Bold);
  Replace(*editor, QStringLiteral("###FIELD#"), QStringLiteral("###FEILD#"));
  EXPECT_EQ(formatAt(4, 5).underlineStyle(), QTextCharFormat::WaveUnderline);
  Replace(*editor, QStringLiteral("-- ###TABLE#"), QStringLiteral("# now a comment"));
  EXPECT_TRUE(formatAt(5, 3).fontItalic());
}

// Conditions and blocks: a condition in its own colour and one that is none
// underlined; the lines of a block coloured as its opening line, and a
// change that closes or opens a block recolours the lines after it.
TEST_F(FormatEditor, ConditionsAndBlocksAreColouredAsTheyAreRead) {
  WriteBytes(FormatPath("a.txt"),
             "#TITLE=Block\n##F[!KEY]{\n  ###FIELD#\n##[NULL]  -- ###TYPE#\n##}\n"
             "x ###FIELD#\n##F[KYE]###FIELD#\n##W[KEY]x ###FIELD#\n##Fy ###FIELD#\n");
  Open();
  TFormFormat* editor = Edit(0);
  ASSERT_NE(editor, nullptr);
  QPlainTextEdit* text = Text(*editor);
  const auto formatAt = [&](int Line, int Column) {
    const QTextBlock block = text->document()->findBlockByNumber(Line - 1);
    QTextCharFormat format;
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
      if (range.start <= Column && Column < range.start + range.length) format = range.format;
    }
    return format;
  };
  const auto wavy = [&](int Line, int Column) {
    return formatAt(Line, Column).underlineStyle() == QTextCharFormat::WaveUnderline;
  };
  const QBrush fieldLine = formatAt(9, 3).foreground();
  const QBrush whereLine = formatAt(8, 8).foreground();
  const QBrush condition = formatAt(2, 4).foreground();
  EXPECT_NE(fieldLine, whereLine);
  EXPECT_NE(condition, fieldLine);
  EXPECT_EQ(formatAt(8, 4).foreground(), condition);
  EXPECT_EQ(formatAt(4, 3).foreground(), condition);    // "##[NULL]" in the block
  EXPECT_EQ(formatAt(2, 9).fontWeight(), QFont::Bold);  // "{"
  EXPECT_EQ(formatAt(5, 1).fontWeight(), QFont::Bold);  // "##}"
  // The block's lines are field lines: their placeholders are replaced.
  EXPECT_EQ(formatAt(3, 0).foreground(), fieldLine);
  EXPECT_EQ(formatAt(4, 12).foreground(), fieldLine);
  EXPECT_FALSE(wavy(3, 4));
  EXPECT_FALSE(wavy(4, 13));
  EXPECT_TRUE(wavy(6, 4));  // after the block, a body line
  EXPECT_TRUE(wavy(7, 4));  // "[KYE]"
  EXPECT_FALSE(wavy(7, 10));
  // Without its "##}" the block runs on to the next repeated line.
  Replace(*editor, QStringLiteral("##}"), QStringLiteral("//"));
  EXPECT_EQ(formatAt(6, 0).foreground(), fieldLine);
  EXPECT_FALSE(wavy(6, 4));
  EXPECT_TRUE(wavy(7, 4));
  // Closed again, it ends there.
  Replace(*editor, QStringLiteral("//"), QStringLiteral("##}"));
  EXPECT_EQ(S(text->document()->findBlockByNumber(4).text()), "##}");
  EXPECT_TRUE(wavy(6, 4));
  EXPECT_NE(formatAt(6, 0).foreground(), fieldLine);
  // Opened anew by a typed "{", the block takes the lines after it.
  Replace(*editor, QStringLiteral("##F[!KEY]{"), QStringLiteral("##F[!KEY]"));
  EXPECT_TRUE(wavy(5, 1));  // a "##}" outside a block
  Replace(*editor, QStringLiteral("##F[!KEY]"), QStringLiteral("##W[!KEY]{"));
  EXPECT_EQ(formatAt(3, 0).foreground(), whereLine);
  EXPECT_FALSE(wavy(5, 1));
}

TEST_F(FormatEditor, EachProblemIsListedOnItsLineAndAClickGoesThere) {
  WriteBytes(FormatPath("a.txt"), "#TITLE=Other\n");
  WriteBytes(FormatPath("b.txt"),
             "#TITLE=Other\n#AUTOQUO=MAYBE\n#COLOUR=red\nSELECT ###FEILD#\n##F only text\n"
             "##F'###FIELD#'\n");
  Open();
  TFormFormat* editor = Edit(1);
  ASSERT_NE(editor, nullptr);
  std::vector<int> lines;
  for (const auto& problem : Problems(*editor)) lines.push_back(problem.first);
  // The title given twice, the value AUTOQUO does not take, the unknown
  // setting, the unknown placeholder, the field line without a placeholder.
  for (int line : {1, 2, 3, 4, 5}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "line " << line;
  }
  QTreeWidget* list = editor->findChild<QTreeWidget*>(QStringLiteral("lvProblem"));
  const auto at = std::find(lines.begin(), lines.end(), 4);
  QTreeWidgetItem* item = list->topLevelItem(static_cast<int>(at - lines.begin()));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  EXPECT_EQ(Text(*editor)->textCursor().blockNumber() + 1, 4);
  // Mended, the problem goes.
  Replace(*editor, QStringLiteral("FEILD"), QStringLiteral("TABLE"));
  editor->UpdatePreview();
  lines.clear();
  for (const auto& problem : Problems(*editor)) lines.push_back(problem.first);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), 4), lines.end());
}

TEST_F(FormatEditor, SavingKeepsEncodingLineEndsAndTheBytesAfterCtrlZ) {
  const std::string sjisTitle = "\x83\x5e\x83\x43\x83\x67\x83\x8b";  // タイトル in Shift-JIS
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"utf8_lf.txt", "#TITLE=タイトル\n##F###FIELD# AAA\n"},
      {"utf8_crlf.txt", "#TITLE=タイトル\r\n##F###FIELD# AAA\r\n"},
      {"bom.txt", "\xEF\xBB\xBF#TITLE=タイトル\r\n##F###FIELD# AAA\r\n"},
      {"sjis.txt", "#TITLE=" + sjisTitle + "\r\n##F###FIELD# AAA\r\n"},
      {"tail.txt", std::string("#TITLE=t\r\n##F###FIELD# AAA\r\n") +
                       std::string("\x1a\xff\x00 tail AAA\r\n", 14)},
      {"no_end.txt", "#TITLE=n\n##F###FIELD# AAA"},
      // A no-break space is no blank: it stays what it is.
      {"nbsp.txt",
       "#TITLE=n\r\n##F###FIELD#\xC2\xA0"
       "AAA\r\n"},
  };
  for (const auto& c : cases) WriteBytes(FormatPath(c.Name), c.Bytes);
  Open();
  QListWidget* list = Control<QListWidget>("cbOutList");
  for (int row = 0; row < list->count(); ++row) {
    TFormFormat* editor = Edit(row);
    ASSERT_NE(editor, nullptr);
    const std::string path = editor->Path();
    const std::string before = ReadBytes(path);
    SCOPED_TRACE(path);
    Replace(*editor, QStringLiteral("AAA"), QStringLiteral("BBB"));
    ASSERT_TRUE(editor->miFormatSaveClick());
    std::string expected = before;
    expected.replace(expected.find("AAA"), 3, "BBB");
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_FALSE(editor->Modified());
    editor->CloseWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(Questions.Asked.empty());
}

TEST_F(FormatEditor, AShiftJisFileThatGainsACharacterOutsideShiftJisAsksForUtf8) {
  const std::string bytes = "#TITLE=\x83\x5e\x83\x43\x83\x67\x83\x8b\r\n##F###FIELD#\r\n";
  WriteBytes(FormatPath("sjis.txt"), bytes);
  Open();
  TFormFormat* editor = Edit(0);
  ASSERT_NE(editor, nullptr);
  Replace(*editor, QStringLiteral("###FIELD#"), QStringLiteral("###FIELD# 😀"));
  editor->UpdatePreview();
  const auto problems = Problems(*editor);
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems.back().first, 2);
  // No: nothing is written.
  Questions.Answers = {false};
  EXPECT_FALSE(editor->miFormatSaveClick());
  ASSERT_EQ(Questions.Asked.size(), 1u);
  EXPECT_NE(Questions.Asked[0].find("2 行目"), std::string::npos) << Questions.Asked[0];
  EXPECT_EQ(ReadBytes(FormatPath("sjis.txt")), bytes);
  EXPECT_TRUE(editor->Modified());
  // Yes: saved as UTF-8, with its CR LF line ends.
  Questions.Answers = {true};
  EXPECT_TRUE(editor->miFormatSaveClick());
  EXPECT_EQ(ReadBytes(FormatPath("sjis.txt")), "#TITLE=タイトル\r\n##F###FIELD# 😀\r\n");
}

TEST_F(FormatEditor, ClosingWithChangesAsksSaveDiscardOrCancel) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  Open();
  const struct {
    dialogs::SaveChoice Choice;
    bool StaysOpen;
    bool Saved;
  } cases[] = {
      {dialogs::SaveChoice::Cancel, true, false},
      {dialogs::SaveChoice::Discard, false, false},
      {dialogs::SaveChoice::Save, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Choice));
    WriteBytes(FormatPath("a.txt"), kFieldList);
    TFormFormat* editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    Replace(*editor, QStringLiteral("List"), QStringLiteral("Renamed"));
    Questions.Choices = {c.Choice};
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Editors().size(), c.StaysOpen ? 1u : 0u);
    EXPECT_EQ(ReadBytes(FormatPath("a.txt")).find("Renamed") != std::string::npos, c.Saved);
    if (c.StaysOpen) {
      editor->CloseWithoutAsking();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // A saved editor closes without a question.
  Questions.Asked.clear();
  TFormFormat* editor = Edit(0);
  editor->close();
  EXPECT_TRUE(Questions.Asked.empty());
}

TEST_F(FormatEditor, ClosingTheMainWindowAsksForEachEditorWithChanges) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  WriteBytes(FormatPath("b.txt"), "#TITLE=B\n##F###FIELD#\n");
  Open();
  TFormFormat* first = Edit(0);
  TFormFormat* second = Edit(1);
  ASSERT_EQ(Editors().size(), 2u);
  Replace(*first, QStringLiteral("List"), QStringLiteral("L2"));
  Replace(*second, QStringLiteral("B"), QStringLiteral("B2"));
  // The first cancels: the main window stays, and so do both editors.
  Questions.Choices = {dialogs::SaveChoice::Cancel};
  EXPECT_FALSE(Window->close());
  EXPECT_TRUE(Window->isVisible());
  EXPECT_EQ(Editors().size(), 2u);
  // Save the first, discard the second: all close.
  Questions.Choices = {dialogs::SaveChoice::Save, dialogs::SaveChoice::Discard};
  EXPECT_TRUE(Window->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Editors().empty());
  EXPECT_NE(ReadBytes(FormatPath("a.txt")).find("L2"), std::string::npos);
  EXPECT_EQ(ReadBytes(FormatPath("b.txt")), "#TITLE=B\n##F###FIELD#\n");
}

TEST_F(FormatEditor, AFileChangedOrDeletedOnDiskIsOfferedOrKept) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  Open();
  TFormFormat* editor = Edit(0);
  ASSERT_NE(editor, nullptr);
  // Changed by another program: reloaded when the user says yes.
  Questions.Answers = {true};
  WriteBytes(FormatPath("a.txt"), "#TITLE=Changed\n##F###FIELD#\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Questions.Asked.size() == 1; }));
  EXPECT_EQ(S(Text(*editor)->toPlainText()), "#TITLE=Changed\n##F###FIELD#\n");
  EXPECT_FALSE(editor->Modified());
  // Changed again, kept by the user: the text stays and counts as changed.
  Questions.Answers = {false};
  WriteBytes(FormatPath("a.txt"), "#TITLE=Again\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Questions.Asked.size() == 2; }));
  EXPECT_EQ(S(Text(*editor)->toPlainText()), "#TITLE=Changed\n##F###FIELD#\n");
  EXPECT_TRUE(editor->Modified());
  // Deleted: the text stays, and a save writes the file again.
  std::filesystem::remove(FormatPath("a.txt"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return editor->statusBar()->currentMessage().contains(QStringLiteral("削除")); }));
  EXPECT_EQ(S(Text(*editor)->toPlainText()), "#TITLE=Changed\n##F###FIELD#\n");
  EXPECT_TRUE(editor->miFormatSaveClick());
  EXPECT_EQ(ReadBytes(FormatPath("a.txt")), "#TITLE=Changed\n##F###FIELD#\n");
  EXPECT_EQ(Questions.Asked.size(), 2u);
}

TEST_F(FormatEditor, ANewFormatAppearsInTheListAndTheTicksStay) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  WriteBytes(FormatPath("c.txt"), "#TITLE=C\n##F###FIELD#\n");
  Open();
  Control<QListWidget>("cbOutList")->item(1)->setCheckState(Qt::Checked);
  // Names that cannot be: no .txt, an existing file; each error asks again
  // from the name as typed, until a good one.
  Questions.Names = {"b.text", "a.txt", "b.txt"};
  Window->findChild<QAction*>(QStringLiteral("miFormatNew"))->trigger();
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Questions.Initials, (std::vector<std::string>{"new_format.txt", "b.text", "a.txt"}));
  ASSERT_EQ(Editors().size(), 1u);
  TFormFormat* editor = Editors().front();
  EXPECT_FALSE(std::filesystem::exists(FormatPath("b.txt")));
  EXPECT_TRUE(editor->Modified());
  EXPECT_NE(S(Text(*editor)->toPlainText()).find("#TITLE=b\n"), std::string::npos);
  EXPECT_NE(S(Text(*editor)->toPlainText()).find("##F"), std::string::npos);
  ASSERT_TRUE(editor->miFormatSaveClick());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"List", "b", "C [x]"}));
  EXPECT_TRUE(Problems(*editor).empty());
}

TEST_F(FormatEditor, TwoEditorsOnTwoFilesAndOneWindowPerFile) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  WriteBytes(FormatPath("b.txt"), "#TITLE=List\n##F###FIELD#\n");
  Open();
  TFormFormat* first = Edit(0);
  TFormFormat* second = Edit(1);
  ASSERT_EQ(Editors().size(), 2u);
  EXPECT_NE(first, second);
  EXPECT_NE(first->Path(), second->Path());
  // Both say that the title is given twice.
  EXPECT_FALSE(Problems(*first).empty());
  EXPECT_FALSE(Problems(*second).empty());
  // The first entry again: its window, no third one.
  Edit(0);
  EXPECT_EQ(Editors().size(), 2u);
  // A double click on an entry's text opens it too.
  first->CloseWithoutAsking();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QListWidget* list = Control<QListWidget>("cbOutList");
  const QRect entry = list->visualItemRect(list->item(0));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(entry.right() - 4, entry.center().y()));
  EXPECT_EQ(Editors().size(), 2u);
}

// The editor lists the problems that "sorvane-gen check" prints for the
// file, in the same order: one list, of the file as it is on disk.
TEST_F(FormatEditor, ListsWhatTheCommandLineCheckPrints) {
  WriteBytes(FormatPath("a.txt"), "#TITLE=a\r\nSELECT\n##F ###FIELD#\r\nFROM ###TABLE#\r\n");
  WriteBytes(FormatPath("b.txt"), "#TITLE=a\r\n#AUTOQUO=OFF\r\n##F ###FIELD####C#\r\n");
  WriteBytes(FormatPath("c.txt"), std::string("x\0y\r\n\x83\x5e\x80\r\n\x1a\x89PNG\r\n", 17));
  Open();
  for (int row = 0; row < 3; ++row) {
    TFormFormat* editor = Edit(row);
    ASSERT_NE(editor, nullptr);
    SCOPED_TRACE(editor->Path());
    const auto quoted = [](const std::string& Text) {
      std::string out = "'";
      for (char c : Text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
      return out + "'";
    };
    const std::string out = Program / "out";
    const std::string command =
        "exec " + quoted(SORVANE_GEN) + " --formats-dir " + quoted(Program.Formats()) + " check " +
        quoted(std::filesystem::path(editor->Path()).filename().string()) + " >" + quoted(out);
    const int status = std::system(("/bin/sh -c " + quoted(command)).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    std::string printed;
    for (const auto& [line, text] : Problems(*editor)) {
      printed += editor->Path() + ":" + std::to_string(line) + ": " + text + "\n";
    }
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(ReadBytes(out), printed);
  }
}

// A build puts its copy of a format in place in one of two ways: it removes
// the file and writes it anew a moment later, or it renames a new file over
// it. Either is a change to ask about, and the editor goes on watching the
// file after it: a line appended later is asked about too.
TEST_F(FormatEditor, AFileWrittenAnewOrRenamedOverIsAChangeAndStaysWatched) {
  const std::string path = FormatPath("a.txt");
  const std::string outside = "#TITLE=Outside\r\n##F###FIELD#\r\n";
  WriteBytes(path, kFieldList);
  Open();
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "renamed over" : "removed and written anew");
    WriteBytes(path, kFieldList);
    TFormFormat* editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    Replace(*editor, QStringLiteral("List"), QStringLiteral("Mine"));  // not saved
    Questions.Asked.clear();
    if (renamed) {
      WriteBytes(path + ".new", outside);
      std::filesystem::rename(path + ".new", path);
    } else {
      std::filesystem::remove(path);
      ASSERT_TRUE(WaitFor([&] { return StatusOf(*editor).find("削除") != std::string::npos; }));
      WriteBytes(path, outside);
    }
    Questions.Answers = {true};
    ASSERT_TRUE(WaitFor([&] { return Questions.Asked.size() == 1; }));
    EXPECT_NE(Questions.Asked[0].find("変更されました"), std::string::npos) << Questions.Asked[0];
    EXPECT_EQ(S(Text(*editor)->toPlainText()), "#TITLE=Outside\n##F###FIELD#\n");
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(StatusOf(*editor).find("削除"), std::string::npos) << StatusOf(*editor);

    Replace(*editor, QStringLiteral("Outside"), QStringLiteral("Mine"));
    Questions.Answers = {false};
    AppendBytes(path, "# changed outside\r\n");
    ASSERT_TRUE(WaitFor([&] { return Questions.Asked.size() == 2; }));
    // The user has seen the appended line and kept the text: a save writes it.
    EXPECT_TRUE(editor->miFormatSaveClick());
    EXPECT_EQ(ReadBytes(path), "#TITLE=Mine\r\n##F###FIELD#\r\n");
    EXPECT_EQ(Questions.Asked.size(), 2u);
    editor->CloseWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A change on disk that the editor has not shown yet (its event still waits)
// is never written over without a question: written in place, or written
// again after the editor saw the file removed.
TEST_F(FormatEditor, ASaveAsksBeforeWritingOverAChangeNotShownYet) {
  const std::string path = FormatPath("a.txt");
  const std::string outside = std::string(kFieldList) + "# changed outside\n";
  const std::string mine = "#TITLE=Mine\n#AUTOQUO=ON\n#FIELDSEP=,\n##F###FIELD#\n-- ###TABLE#\n";
  WriteBytes(path, kFieldList);
  Open();
  const struct {
    bool RemovedFirst;
    bool Overwrite;
  } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.RemovedFirst ? "removed first, " : "in place, ") +
                 (c.Overwrite ? "overwritten" : "kept"));
    WriteBytes(path, kFieldList);
    TFormFormat* editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    Replace(*editor, QStringLiteral("List"), QStringLiteral("Mine"));
    Questions.Asked.clear();
    if (c.RemovedFirst) {
      std::filesystem::remove(path);
      ASSERT_TRUE(WaitFor([&] { return StatusOf(*editor).find("削除") != std::string::npos; }));
    }
    WriteBytes(path, outside);
    Questions.Answers = {c.Overwrite};
    EXPECT_EQ(editor->miFormatSaveClick(), c.Overwrite);
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_NE(Questions.Asked[0].find("上書き"), std::string::npos) << Questions.Asked[0];
    EXPECT_EQ(ReadBytes(path), c.Overwrite ? mine : outside);
    EXPECT_TRUE(editor->Modified() != c.Overwrite);
    if (!c.Overwrite) {
      // Kept: once its event comes, the change is offered as any other.
      Questions.Answers = {true};
      ASSERT_TRUE(WaitFor([&] { return Questions.Asked.size() == 2; }));
      EXPECT_EQ(S(Text(*editor)->toPlainText()), outside);
    }
    editor->CloseWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(FormatEditor, AReloadInTheEditorRetitlesItsEntryInTheFormatList) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  WriteBytes(FormatPath("b.txt"), "#TITLE=B\n##F###FIELD#\n");
  Open();
  Control<QListWidget>("cbOutList")->item(1)->setCheckState(Qt::Checked);
  TFormFormat* editor = Edit(0);
  ASSERT_NE(editor, nullptr);
  Questions.Answers = {true};
  WriteBytes(FormatPath("a.txt"), "#TITLE=Changed\n##F###FIELD#\n");
  ASSERT_TRUE(WaitFor([&] { return Questions.Asked.size() == 1; }));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Changed", "B [x]"}));
}

// The modified mark says whether the text differs from the file: a character
// typed and taken away again, or taken away and typed again, leaves none.
TEST_F(FormatEditor, TheModifiedMarkFollowsTheText) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  Open();
  TFormFormat* editor = Edit(0);
  ASSERT_NE(editor, nullptr);
  QPlainTextEdit* text = Text(*editor);
  const auto marked = [&] {
    EXPECT_EQ(editor->Modified(), editor->isWindowModified());
    return editor->Modified();
  };
  // The cursor after "List" on the first line.
  QTextCursor cursor = text->document()->find(QStringLiteral("List"));
  cursor.clearSelection();
  text->setTextCursor(cursor);
  QTest::keyClicks(text, QStringLiteral("x"));
  EXPECT_TRUE(marked());
  QTest::keyClick(text, Qt::Key_Backspace);
  EXPECT_FALSE(marked());
  QTest::keyClick(text, Qt::Key_Backspace);
  EXPECT_TRUE(marked());
  QTest::keyClicks(text, QStringLiteral("t"));
  EXPECT_FALSE(marked());
  // After a save the saved text is the one compared with; undoing past the
  // save marks the text again.
  QTest::keyClicks(text, QStringLiteral("2"));
  ASSERT_TRUE(editor->miFormatSaveClick());
  EXPECT_FALSE(marked());
  QTest::keyClicks(text, QStringLiteral("x"));
  QTest::keyClick(text, Qt::Key_Backspace);
  EXPECT_FALSE(marked());
  while (text->document()->isUndoAvailable() && S(text->toPlainText()) != kFieldList) {
    text->undo();
  }
  EXPECT_EQ(S(text->toPlainText()), kFieldList);
  EXPECT_TRUE(marked());
}

TEST_F(FormatEditor, ANewNameThatCannotBeSaysWhatIsWrongAndIsAskedAgain) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  Open();
  const std::string dotFirst = "ファイル名に「/」は使えません。また「.」で始めることもできません。";
  const struct {
    const char* Name;
    std::string Error;
  } cases[] = {
      {"b.text", "ファイル名は .txt で終わる名前にしてください。"},
      {".txt", "ファイル名の .txt の前に名前がありません。"},
      {" .txt ", "ファイル名の .txt の前に名前がありません。"},
      {"x/y.txt", dotFirst},
      {".b.txt", dotFirst},
      {"a.txt", "a.txt はすでにあります。別の名前にしてください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs.Messages.clear();
    Questions.Initials.clear();
    Questions.Names = {c.Name};  // then cancelled
    Window->findChild<QAction*>(QStringLiteral("miFormatNew"))->trigger();
    EXPECT_EQ(Errors(), std::vector<std::string>{c.Error});
    EXPECT_EQ(Questions.Initials, (std::vector<std::string>{"new_format.txt", c.Name}));
    EXPECT_TRUE(Editors().empty());
  }
}

// The name dialog and its error open over the window whose command asked,
// the main window, also while an editor is the active window; the real
// dialogs, answered as they open.
TEST_F(FormatEditor, TheNewNameDialogOpensOverTheWindowThatAsked) {
  WriteBytes(FormatPath("a.txt"), kFieldList);
  Open();
  Window->setGeometry(0, 0, 560, 420);
  TFormFormat* editor = Edit(0);
  ASSERT_NE(editor, nullptr);
  editor->setGeometry(420, 300, 360, 280);
  editor->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor));

  const dialogs::TextHandler scriptedText = dialogs::SetTextHandler({});
  const dialogs::MessageHandler scriptedMessage = dialogs::SetMessageHandler({});
  struct Seen {
    QWidget* Parent;
    QPoint Centre;
    std::string Text;
  };
  std::vector<Seen> seen;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    if (auto* input = qobject_cast<QInputDialog*>(modal)) {
      seen.push_back(
          {input->parentWidget(), input->frameGeometry().center(), S(input->textValue())});
      if (seen.size() == 1) {
        input->setTextValue(QStringLiteral(".txt"));
        input->accept();
      } else {
        input->reject();
      }
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen.push_back({box->parentWidget(), box->frameGeometry().center(), S(box->text())});
      box->accept();
    }
  });
  answer.start(0);
  Window->findChild<QAction*>(QStringLiteral("miFormatNew"))->trigger();
  answer.stop();
  dialogs::SetTextHandler(scriptedText);
  dialogs::SetMessageHandler(scriptedMessage);

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Text, "new_format.txt");
  EXPECT_EQ(seen[1].Text, "ファイル名の .txt の前に名前がありません。");
  EXPECT_EQ(seen[2].Text, ".txt");
  const QPoint mainCentre = Window->frameGeometry().center();
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.Text);
    EXPECT_EQ(s.Parent, Window.get());
    EXPECT_LT((s.Centre - mainCentre).manhattanLength(), 8)
        << s.Centre.x() << "," << s.Centre.y() << " main " << mainCentre.x() << ","
        << mainCentre.y();
  }
  EXPECT_TRUE(Editors().size() == 1u);
}

}  // namespace
