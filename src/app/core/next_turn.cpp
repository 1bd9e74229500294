/*
 * Suspends the awaiting coroutine on a zero-interval timer until the event loop fires it.
 */
#include "core/next_turn.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

QCoro::Task<> nextEventLoopTurn() {
  QTimer frame;
  frame.setSingleShot(true);
  frame.start(0);
  co_await frame;
}
