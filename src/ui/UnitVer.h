// SPDX-License-Identifier: Apache-2.0
// The version dialog: a fixed text with the product name and the version.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormVer;
}

class TFormVer : public QDialog {
  Q_OBJECT
public:
  // The new dialog becomes FormVer, the program's version dialog, when there
  // is none yet. It starts hidden.
  explicit TFormVer(QWidget* Parent = nullptr);
  ~TFormVer() override;

  TFormVer(const TFormVer&) = delete;
  TFormVer& operator=(const TFormVer&) = delete;

  // Centres the dialog on its screen each time it is shown.
  void setVisible(bool Visible) override;

private:
  const std::unique_ptr<Ui::TFormVer> ui;
};

// The program's version dialog, created hidden by the main block; null when
// there is none.
extern TFormVer* FormVer;
