// SPDX-License-Identifier: Apache-2.0
#include "PictureLabel.h"

#include <QMouseEvent>

// Sends its signal only when the left button goes down on the label and comes up inside its
// rectangle, so dragging off the picture cancels the click.
TPictureLabel::TPictureLabel(QWidget* Parent) : QLabel(Parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void TPictureLabel::mousePressEvent(QMouseEvent* Event) {
  FPressed = Event->button() == Qt::LeftButton;
  Event->accept();
}

void TPictureLabel::mouseReleaseEvent(QMouseEvent* Event) {
  const bool click =
      FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
  // Reset before the signal, so that a slot finds no press pending.
  FPressed = false;
  Event->accept();
  if (click) emit Click();
}
