// The find bar over a source view: a search text, match case, previous and
// next, and a line that says when the search went round the text or found nothing.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "SourceView.h"

class TSourceFindBar : public QFrame {
  Q_OBJECT
public:
  explicit TSourceFindBar(TSourceView& View);

  // Shows the bar with the focus in its text, which becomes Initial unless that is empty.
  void Open(const QString& Initial);
  // Hides the bar, clears the highlight and gives the focus back to the view.
  void Close();
  void Search(TSourceView::FindFrom From);

  QString Text() const { return Edit.text(); }
  QString Status() const { return StatusLabel.text(); }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void Refresh();
  void ShowResult(TSourceView::FindResult Result, TSourceView::FindFrom From);

  TSourceView& View;
  QHBoxLayout Row;
  QLineEdit Edit;
  QCheckBox MatchCase;
  QToolButton Previous;
  QToolButton Next;
  QLabel StatusLabel;
  QToolButton CloseButton;
};
