#include "SourceFindBar.h"

#include <QKeyEvent>

TSourceFindBar::TSourceFindBar(TSourceView& Owner) : QFrame(&Owner), View(Owner) {
  setObjectName(QStringLiteral("pnFind"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setCursor(Qt::ArrowCursor);
  Row.setContentsMargins(4, 2, 2, 2);
  Row.setSpacing(4);
  setLayout(&Row);

  Edit.setObjectName(QStringLiteral("edFind"));
  Edit.setPlaceholderText(QStringLiteral("検索する文字列"));
  Edit.setMinimumWidth(fontMetrics().averageCharWidth() * 24);
  Edit.installEventFilter(this);
  MatchCase.setObjectName(QStringLiteral("cbMatchCase"));
  MatchCase.setText(QStringLiteral("大文字と小文字を区別"));
  Previous.setObjectName(QStringLiteral("btFindPrevious"));
  Previous.setText(QStringLiteral("前へ"));
  Previous.setToolTip(QStringLiteral("前を検索 (Shift+F3)"));
  Next.setObjectName(QStringLiteral("btFindNext"));
  Next.setText(QStringLiteral("次へ"));
  Next.setToolTip(QStringLiteral("次を検索 (F3)"));
  StatusLabel.setObjectName(QStringLiteral("lbFindStatus"));
  CloseButton.setObjectName(QStringLiteral("btFindClose"));
  CloseButton.setText(QStringLiteral("✕"));
  CloseButton.setToolTip(QStringLiteral("閉じる (Esc)"));
  CloseButton.setAutoRaise(true);
  for (QWidget* control : std::initializer_list<QWidget*>{&Edit, &MatchCase, &Previous, &Next,
                                                          &StatusLabel, &CloseButton}) {
    Row.addWidget(control);
  }

  connect(&Edit, &QLineEdit::textChanged, this, [this] { Refresh(); });
  connect(&MatchCase, &QCheckBox::toggled, this, [this] { Refresh(); });
  connect(&Previous, &QToolButton::clicked, this,
          [this] { Search(TSourceView::FindFrom::BeforeSelection); });
  connect(&Next, &QToolButton::clicked, this,
          [this] { Search(TSourceView::FindFrom::AfterSelection); });
  connect(&CloseButton, &QToolButton::clicked, this, [this] { Close(); });
}

void TSourceFindBar::Open(const QString& Initial) {
  // Its icon loads the icon theme; not before the bar is first wanted.
  Edit.setClearButtonEnabled(true);
  show();
  raise();
  if (!Initial.isEmpty() && Initial != Edit.text()) {
    const QSignalBlocker quiet(Edit);
    Edit.setText(Initial);
  }
  View.SetHighlight(Edit.text(), MatchCase.isChecked());
  StatusLabel.clear();
  Edit.setFocus(Qt::ShortcutFocusReason);
  Edit.selectAll();
}

void TSourceFindBar::Close() {
  hide();
  View.SetHighlight({}, false);
  View.setFocus(Qt::OtherFocusReason);
}

// A changed text or case searches again from the selection's start, so that
// the match grows with the text typed.
void TSourceFindBar::Refresh() {
  View.SetHighlight(Edit.text(), MatchCase.isChecked());
  if (Edit.text().isEmpty()) {
    ShowResult(TSourceView::FindResult::Found, TSourceView::FindFrom::SelectionStart);
    return;
  }
  Search(TSourceView::FindFrom::SelectionStart);
}

void TSourceFindBar::Search(TSourceView::FindFrom From) {
  if (Edit.text().isEmpty()) return;
  ShowResult(View.Find(Edit.text(), MatchCase.isChecked(), From), From);
}

void TSourceFindBar::ShowResult(TSourceView::FindResult Result, TSourceView::FindFrom From) {
  QPalette palette = Edit.parentWidget()->palette();
  switch (Result) {
    case TSourceView::FindResult::NotFound: {
      StatusLabel.setText(QStringLiteral("見つかりません"));
      const bool dark = palette.color(QPalette::Base).lightness() < 128;
      palette.setColor(QPalette::Base, dark ? QColor(110, 36, 36) : QColor(255, 208, 208));
      break;
    }
    case TSourceView::FindResult::FoundPastEnd:
      StatusLabel.setText(From == TSourceView::FindFrom::BeforeSelection
                              ? QStringLiteral("末尾に戻って検索しました")
                              : QStringLiteral("先頭に戻って検索しました"));
      break;
    case TSourceView::FindResult::Found:
      StatusLabel.clear();
      break;
  }
  Edit.setPalette(palette);
}

// Enter and F3 go to the next match, with Shift to the previous; Escape closes.
bool TSourceFindBar::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == &Edit &&
      (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(Event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    const bool ours = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                      key->key() == Qt::Key_F3 || key->key() == Qt::Key_Escape;
    if (ours && Event->type() == QEvent::ShortcutOverride) {
      Event->accept();
      return true;
    }
    if (ours) {
      if (key->key() == Qt::Key_Escape) {
        Close();
      } else {
        Search(shift ? TSourceView::FindFrom::BeforeSelection
                     : TSourceView::FindFrom::AfterSelection);
      }
      return true;
    }
  }
  return QFrame::eventFilter(Watched, Event);
}
