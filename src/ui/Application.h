// SPDX-License-Identifier: Apache-2.0
// The application object and the default error handling: an error that
// escapes an event handler is shown in an error box, that handler ends there
// and the program goes on.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTranslator>

#include <exception>
#include <utility>

class TApplication : public QApplication {
public:
  // Also loads the texts of the user's language: for Japanese, Qt's own
  // (context menus, dialog buttons, file dialogs); for any other language the
  // English of the window's texts.
  TApplication(int& Argc, char** Argv);

  // Delivers the event; an exception from its handler is shown and dropped.
  bool notify(QObject* Receiver, QEvent* Event) override;

  // Shows the message of Error in an error message box. Never throws.
  static void HandleException(const std::exception_ptr& Error) noexcept;

private:
  QTranslator FQtTexts;   // installed for the application's whole life
  QTranslator FOwnTexts;  // the same
};

// Runs Handler. An exception that escapes it goes to
// TApplication::HandleException, so it never unwinds through Qt's frames.
template <class Function>
void RunHandler(Function&& Handler) noexcept {
  try {
    std::forward<Function>(Handler)();
  } catch (...) {
    TApplication::HandleException(std::current_exception());
  }
}

// Connects Event of Source to Handler, a function without arguments, so that
// each run goes through RunHandler. Context ends the connection when it goes.
template <class Sender, class Signal, class Function>
QMetaObject::Connection ConnectHandler(Sender* Source, Signal Event, const QObject* Context,
                                       Function Handler) {
  return QObject::connect(Source, Event, Context,
                          [Handler = std::move(Handler)]() mutable { RunHandler(Handler); });
}
