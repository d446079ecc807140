// SPDX-License-Identifier: Apache-2.0
// The caption strip along the top of a work panel: caption colours, a centred
// bold caption and a raised outer and a lowered inner bevel, 2 pixels each.
#pragma once

#include <QLabel>

class THeaderStrip : public QLabel {
  Q_OBJECT
public:
  explicit THeaderStrip(QWidget* Parent = nullptr);

protected:
  void paintEvent(QPaintEvent* Event) override;
};
