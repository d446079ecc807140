// SPDX-License-Identifier: Apache-2.0
#include "HeaderStrip.h"

#include "Fonts.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QPalette>

namespace {
constexpr int BevelWidth = 2;
}

THeaderStrip::THeaderStrip(QWidget* Parent) : QLabel(Parent) {
  // Qt has no caption role; the highlight colours stand in for the active
  // caption and its text.
  QPalette colours = palette();
  // The inactive and disabled groups get the active colours too, so the strip looks the same when
  // its window loses focus.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Window, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(group, QPalette::WindowText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
  }
  setPalette(colours);
  setAutoFillBackground(true);
  QFont caption = fonts::PGothic(12);
  caption.setBold(true);
  setFont(caption);
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::NoFrame);
  // Both bevels together take 4 pixels on each side; the margin keeps the text clear of them.
  setContentsMargins(2 * BevelWidth, 2 * BevelWidth, 2 * BevelWidth, 2 * BevelWidth);
}

void THeaderStrip::paintEvent(QPaintEvent* Event) {
  // The label goes first, since its painting would otherwise cover the bevels.
  QLabel::paintEvent(Event);
  QPainter painter(this);
  const QPalette& bevel = palette();  // light and dark stay the button face's
  qDrawShadePanel(&painter, rect(), bevel, false, BevelWidth);
  qDrawShadePanel(&painter, rect().adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth),
                  bevel, true, BevelWidth);
}
