#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

class QMainWindow;

// Entry point of the application library. The host program has created the application object
// and its main window; appMain prepares every process-wide service in order and then shows the
// root view in that window.
QCoro::Task<> appMain(QStringList arguments, QMainWindow* window);
