// SPDX-License-Identifier: Apache-2.0
// A picture that reports a click of the left mouse button.
#pragma once

#include <QLabel>

class TPictureLabel : public QLabel {
  Q_OBJECT
public:
  explicit TPictureLabel(QWidget* Parent = nullptr);

signals:
  void Click();

protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  bool FPressed = false;
};
