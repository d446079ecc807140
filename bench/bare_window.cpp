// SPDX-License-Identifier: Apache-2.0
// The yardstick of the start-up benchmark: a Qt program that only shows an
// empty main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(800, 640);
  window.show();
  return QApplication::exec();
}
