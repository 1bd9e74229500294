#pragma once

#include <qcoro/qcorotask.h>

// Completes on the next turn of the event loop, once what was asked to be painted has been painted.
QCoro::Task<> nextEventLoopTurn();
