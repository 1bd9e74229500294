#pragma once

// The longest stretch, by the wall clock, in which the interface thread took no event while it was not
// waiting for one: a handler's work or wait, which the window spends unanswering. Measured between two
// events delivered (or the loop's waking) with no wait for events between them. Work that waits (for a
// lock, a decoder) holds the window without costing the interface thread's CPU, so a run measures both.
//
//   test::HeldWindowWatch held;
//   … open the dialog …
//   EXPECT_LE(held.longestMs(), bound);

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <algorithm>

namespace test {

class HeldWindowWatch : public QObject {
 public:
  HeldWindowWatch() {
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { mark(true); });
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this,
            [this] { mark(false); });
    QCoreApplication::instance()->installEventFilter(this);
    restart();
  }
  ~HeldWindowWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

  void restart() {
    _longest = 0;
    _waiting = false;
    _since.start();
  }
  qint64 longestMs() const { return _waiting ? _longest : std::max(_longest, _since.elapsed()); }

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    mark(false);
    return false;
  }

 private:
  void mark(bool waiting) {
    if (!_waiting) _longest = std::max(_longest, _since.elapsed());
    _since.start();
    _waiting = waiting;
  }

  qint64 _longest = 0;
  bool _waiting = false;
  QElapsedTimer _since;
};

}  // namespace test
