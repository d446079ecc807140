// SPDX-License-Identifier: Apache-2.0
// Field flags, the format ticks' pop-up menu and the generation run.
#include "Application.h"
#include "FieldRows.h"
#include "RepaintThrottle.h"
#include "StringConvert.h"
#include "UnitMain.h"
#include "UnitMkSql.h"
#include "ui_UnitMain.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace {

using field_rows::OutputFlagColumn;
using field_rows::WhereFlagColumn;
constexpr int MaxTabs = 64;

// Passes every mouse press (a double click's second press included) on the
// watched object to a function, and then lets the object handle it as usual.
class TPressFilter : public QObject {
public:
  TPressFilter(QObject* Parent, std::function<void(const QMouseEvent&)> OnPress)
      : QObject(Parent), FOnPress(std::move(OnPress)) {}

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) {
      FOnPress(static_cast<const QMouseEvent&>(*Event));
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  std::function<void(const QMouseEvent&)> FOnPress;
};

// Passes Space and Shift+Space on the watched list to a function and keeps
// them from the list itself, which would otherwise jump to the next row whose
// caption begins with a blank. Every other key reaches the list as usual.
class TFlagKeyFilter : public QObject {
public:
  TFlagKeyFilter(QObject* Parent, std::function<void(const QKeyEvent&)> OnKey)
      : QObject(Parent), FOnKey(std::move(OnKey)) {}

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress) {
      const auto& key = static_cast<const QKeyEvent&>(*Event);
      const Qt::KeyboardModifiers shift = key.modifiers();
      if (key.key() == Qt::Key_Space && (shift == Qt::NoModifier || shift == Qt::ShiftModifier)) {
        FOnKey(key);
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  std::function<void(const QKeyEvent&)> FOnKey;
};

// Toggles flag Column of the selected field row; without one nothing changes.
void ToggleSelectedFlag(const QTreeWidget& Fields, int Column) {
  const QList<QTreeWidgetItem*> selected = Fields.selectedItems();
  if (!selected.isEmpty()) field_rows::ToggleFlag(*selected.constFirst(), Column);
}

void SetEveryTick(QListWidget& List, Qt::CheckState State) {
  for (int i = 0; i < List.count(); ++i) List.item(i)->setCheckState(State);
}

}  // namespace

void TFormMain::ConnectGenerationHandlers() {
  ui->meSQL->setAccessibleName(tr("ソース"));

  // The press selects the row under the pointer first, so the row that
  // changes is the row pressed; a press beside every row selects none.
  QTreeWidget* fields = ui->lvField;
  fields->viewport()->installEventFilter(
      std::make_unique<TPressFilter>(fields, [this, fields](const QMouseEvent& Press) {
        const QPoint at = Press.position().toPoint();
        if (QTreeWidgetItem* row = fields->itemAt(at)) {
          fields->setCurrentItem(row);
        } else {
          fields->clearSelection();
        }
        RunHandler([&] { lvFieldMouseDown(Press.button(), Press.modifiers(), at); });
      }).release());
  fields->installEventFilter(std::make_unique<TFlagKeyFilter>(fields, [this](const QKeyEvent& Key) {
                               RunHandler([&] { lvFieldKeyDown(Key.key(), Key.modifiers()); });
                             }).release());

  ConnectHandler(ui->btOut, &QPushButton::clicked, this, [this] { btOutClick(); });
  ConnectHandler(ui->miFormatChkOn, &QAction::triggered, this, [this] { miFormatChkOnClick(); });
  ConnectHandler(ui->miFormatChkOff, &QAction::triggered, this, [this] { miFormatChkOffClick(); });
  ConnectHandler(ui->btSrcMake, &QPushButton::clicked, this, [this] { btSrcMakeClick(); });
  // Only the user's change of tab: the run selects its tab itself.
  ConnectHandler(ui->tcPage, &QTabBar::currentChanged, this, [this] {
    if (!FSelectingTab) tcPageChange();
  });
}

void TFormMain::lvFieldMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers /*Shift*/,
                                 const QPoint& /*Pos*/) {
  if (Button == Qt::LeftButton) {
    ToggleSelectedFlag(*ui->lvField, OutputFlagColumn);
    UpdateFormatEditors();
  } else if (Button == Qt::RightButton) {
    ToggleSelectedFlag(*ui->lvField, WhereFlagColumn);
    UpdateFormatEditors();
  }
}

void TFormMain::lvFieldKeyDown(int Key, Qt::KeyboardModifiers Shift) {
  QTreeWidget* fields = ui->lvField;
  QTreeWidgetItem* row = fields->currentItem();
  if (Key != Qt::Key_Space || row == nullptr) return;
  // The current row is selected first, as the list's own Space does, so the
  // row that changes is the one the keyboard stands on.
  fields->setCurrentItem(row);
  ToggleSelectedFlag(*fields, Shift & Qt::ShiftModifier ? WhereFlagColumn : OutputFlagColumn);
  UpdateFormatEditors();
}

void TFormMain::btOutClick() {
  ShowPanel(3);
}

void TFormMain::miFormatChkOnClick() {
  SetEveryTick(*ui->cbOutList, Qt::Checked);
}

void TFormMain::miFormatChkOffClick() {
  SetEveryTick(*ui->cbOutList, Qt::Unchecked);
}

void TFormMain::btSrcMakeClick() {
  // The run lets the message loop run after each format, where another press
  // of the button can arrive. Running it there would interleave two runs in
  // one work record and one PageIndex; it runs after this one instead, as it
  // would have if the press had waited in the queue.
  if (FGenerating) {
    ++FQueuedRuns;
    return;
  }
  {
    // Both go back to their idle values (off, none) also when a run fails.
    const QScopedValueRollback<bool> generating(FGenerating, true);
    const QScopedValueRollback<int> queued(FQueuedRuns);
    GenerationRun();
    while (FQueuedRuns > 0) {
      --FQueuedRuns;
      GenerationRun();
    }
  }
  // A reload of the formats asked for during the runs.
  if (FReloadQueued) miFormatReloadClick();
}

TRunInputs TFormMain::RunInputs() const {
  // The rows' item data, not their texts: entries, facts and flags.
  std::vector<TFieldChoice> fields;
  const int rowCount = ui->lvField->topLevelItemCount();
  fields.reserve(static_cast<std::size_t>(rowCount));
  for (int r = 0; r < rowCount; ++r) {
    fields.push_back(field_rows::ChoiceOf(*ui->lvField->topLevelItem(r)));
  }
  return FSession.RunInputs(fields);
}

void TFormMain::GenerationRun() {
  LoadFormatBodies();
  ui->pbInc->setValue(0);
  TRunInputs inputs = RunInputs();

  const QString caption = Q(FSession.TableName());
  if (ui->tcPage->count() >= MaxTabs) {
    ui->tcPage->setTabText(MaxTabs - 1, caption);
    PageIndex = MaxTabs - 1;
  } else {
    const QScopedValueRollback<bool> selecting(FSelectingTab, true);  // the first tab gets selected
    PageIndex = ui->tcPage->addTab(caption);
  }

  const int entries = ui->cbOutList->count();
  ui->pbInc->setRange(0, entries);
  // Each new value forces a repaint of the bar; a fast run shows some of them.
  TRepaintThrottle progress(std::chrono::milliseconds(15));
  // The names as they stand when each format runs: a table chosen during the
  // run names the later formats.
  std::string result = FSession.RunText(
      std::move(inputs), entries,
      [this](int Entry) {
        const QListWidgetItem* entry = ui->cbOutList->item(Entry);
        return entry != nullptr && entry->checkState() == Qt::Checked;
      },
      [this, &progress, entries](int Entry) {
        if (progress.ShouldRepaint(TRepaintThrottle::Clock::now(), Entry + 1 == entries)) {
          ui->pbInc->setValue(Entry + 1);
        }
        QCoreApplication::processEvents();
      });

  // The text grew by appending; a tab keeps it at its own size, not with the
  // spare capacity of the last doubling.
  result.shrink_to_fit();
  Pages[PageIndex] = std::move(result);
  SelectResultTab(PageIndex);
  ShowResultText(Pages[PageIndex]);
  ShowPanel(5);
}

void TFormMain::SelectResultTab(int Index) {
  const QScopedValueRollback<bool> selecting(FSelectingTab, true);
  ui->tcPage->setCurrentIndex(Index);
}

void TFormMain::tcPageChange() {
  const int index = ui->tcPage->currentIndex();
  if (index < 0 || index >= MaxTabs) return;
  ShowResultText(Pages[index]);
}

void TFormMain::ShowResultText(const std::string& Text) {
  // The caret and the view go back to the start.
  ui->meSQL->SetText(Text);
  // A save offers the tab's table name, with no folder in it.
  QString name = ui->tcPage->tabText(ui->tcPage->currentIndex());
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  ui->meSQL->SetSuggestedFileName(name.isEmpty() ? QString() : name + QStringLiteral(".txt"));
}
