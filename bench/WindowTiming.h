// SPDX-License-Identifier: Apache-2.0
// Timing helpers of the benchmarks that drive real windows: keys as the
// keyboard sends them, a watch for paint events, and a work timed against its
// floor in alternating blocks.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <utility>

#include "BenchSupport.h"

namespace bench {

// A press and release of a key on Target, as the keyboard sends them, with
// the text the key types; a press that is a shortcut of the application goes
// to the shortcut first.
inline void KeyClick(QWidget& Target, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
                     const QString& Text = QString()) {
  QKeyEvent press(QEvent::KeyPress, Key, Modifiers, Text);
  QApplication::sendEvent(&Target, &press);
  QKeyEvent release(QEvent::KeyRelease, Key, Modifiers, Text);
  QApplication::sendEvent(&Target, &release);
}

// Notes the paint events that reach a widget, so that a figure that should
// include a paint can be seen to have one.
class TPaintWatch : public QObject {
public:
  explicit TPaintWatch(QWidget& Watched) : watched_(Watched) { watched_.installEventFilter(this); }
  ~TPaintWatch() override { watched_.removeEventFilter(this); }
  TPaintWatch(const TPaintWatch&) = delete;
  TPaintWatch& operator=(const TPaintWatch&) = delete;
  // Whether a paint arrived since the last call.
  bool Painted() { return std::exchange(painted_, false); }

protected:
  bool eventFilter(QObject* Object, QEvent* Event) override {
    if (Object == &watched_ && Event->type() == QEvent::Paint) painted_ = true;
    return false;
  }

private:
  QWidget& watched_;
  bool painted_ = false;
};

// A work and its floor timed in alternating blocks of about BlockSeconds for
// about Seconds in all; each returns the seconds of one call, so that the
// preparation between two calls stays out. The ratio of their times, and the
// mean time of one call of each (without the first call of the work, which
// only sizes the blocks).
struct TPair {
  double Ratio = 0;
  double Work = 0;
  double Floor = 0;
};
template <typename WorkFn, typename FloorFn>
TPair Paired(WorkFn Work, FloorFn Floor, double Seconds, double BlockSeconds) {
  double work = 0, floor = 0;
  int works = -1, floors = 0;
  TPair pair;
  pair.Ratio = bench::AlternatingRatio(
      [&](int Times) {
        double seconds = 0;
        for (int i = 0; i < Times; ++i) seconds += Work();
        if (works >= 0) work += seconds;
        works += Times;
        return seconds;
      },
      [&](int Times) {
        double seconds = 0;
        for (int i = 0; i < Times; ++i) seconds += Floor();
        floor += seconds;
        floors += Times;
        return seconds;
      },
      Seconds, BlockSeconds);
  pair.Work = works > 0 ? work / works : 0;
  pair.Floor = floors > 0 ? floor / floors : 0;
  return pair;
}

}  // namespace bench
