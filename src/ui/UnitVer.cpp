// SPDX-License-Identifier: Apache-2.0
#include "UnitVer.h"

#include "Fonts.h"
#include "ui_UnitVer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCursor>

TFormVer* FormVer = nullptr;

TFormVer::TFormVer(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TFormVer>()) {
  ui->setupUi(this);
  setFont(fonts::PGothic(12));
  setFixedSize(230, 186);  // the text box is larger: the dialog's edges cut it off
  // Lines 12 pixels apart, the font's size, so that all 15 lines show; the
  // Japanese fonts here would space them 13 pixels apart.
  QTextBlockFormat lines;
  lines.setLineHeight(12, QTextBlockFormat::FixedHeight);
  QTextCursor all(ui->Memo1->document());
  all.select(QTextCursor::Document);
  all.mergeBlockFormat(lines);
  ui->Memo1->document()->setModified(false);
  if (FormVer == nullptr) FormVer = this;
}

TFormVer::~TFormVer() {
  if (FormVer == this) FormVer = nullptr;
}

void TFormVer::setVisible(bool Visible) {
  if (Visible && !isVisible()) {
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      // The frame's size is known once the dialog has been shown.
      const QRect area = screen->geometry();
      const QSize outer = frameGeometry().size();
      move(area.x() + (area.width() - outer.width()) / 2,
           area.y() + (area.height() - outer.height()) / 2);
    }
  }
  QDialog::setVisible(Visible);
}
