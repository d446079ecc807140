// SPDX-License-Identifier: Apache-2.0
// The second yardstick of the start-up benchmark: a Qt program whose main
// window shows one Japanese label in the fonts of Sorvane's window, so that,
// like that window, it loads fontconfig and a Japanese font before its first
// paint.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "Fonts.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setFont(fonts::PGothic(12));
  QLabel label(QStringLiteral("データベースの接続情報を設定する"), &window);
  window.setCentralWidget(&label);
  window.resize(800, 640);
  window.show();
  return QApplication::exec();
}
