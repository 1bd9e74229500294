#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

class QMainWindow;

// Entry point of the application library. The host program has created the application object
// and its main window; appMain prepares every process-wide service in order, each step awaited, and
// then shows the root view in that window. Returns when the root view runs, or at once in a process
// started as a web-view window's title bar.
QCoro::Task<> appMain(QStringList arguments, QMainWindow* window);

// The start-up steps completed so far in this process, in order (for diagnostics and tests).
const QStringList& appStartupSteps();
