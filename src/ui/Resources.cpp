// SPDX-License-Identifier: Apache-2.0
#include "Resources.h"

#include <QGuiApplication>
#include <QString>

// Q_INIT_RESOURCE must stand outside any namespace.
static void InitSorvaneResources() {
  Q_INIT_RESOURCE(sorvane);
}

namespace resources {

void Init() {
  static const bool done = (InitSorvaneResources(), true);
  (void)done;
}

QIcon AppIcon() {
  // QIcon::addFile decodes every picture at once. The application object
  // holds the icon from its start on, so the windows share that one.
  const QIcon application = QGuiApplication::windowIcon();
  if (!application.isNull()) return application;
  Init();
  QIcon icon;
  for (const char* name : {"sorvane16", "sorvane32", "sorvane48"}) {
    icon.addFile(QStringLiteral(":/images/%1.png").arg(QLatin1String(name)));
  }
  return icon;
}

QIcon ExitIcon() {
  Init();
  return QIcon(QStringLiteral(":/images/exit.png"));
}

QIcon TreeIcon(int Index) {
  Init();
  const QPixmap picture(QStringLiteral(":/images/tree%1.png").arg(Index));
  QIcon icon;
  icon.addPixmap(picture, QIcon::Normal);
  icon.addPixmap(picture, QIcon::Selected);  // no tint on the selected node
  return icon;
}

QPixmap HeaderPicture(int Index) {
  Init();
  return QPixmap(QStringLiteral(":/images/header%1.png").arg(Index));
}

}  // namespace resources
