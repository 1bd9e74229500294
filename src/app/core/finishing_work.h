#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// Work that one part of the program leaves running and others need finished: the withdrawal of a
// signed-out user's desktop notifications, started when the session's services stop. `finish` keeps the
// task (its failure is reported once, as a root task's); `whenFinished` waits until every task kept has
// ended; the end of the process gives them their time before the services go (di/shutdown.h), so that
// none is cut off halfway. Only short local work belongs here: whoever waits, waits for all of it.
namespace finishing_work {

void finish(QCoro::Task<> task, QString what);

// How many kept tasks have not ended yet.
int unfinished();

// Resumes once no kept task is left (at once when none is).
QCoro::Task<> whenFinished();

}  // namespace finishing_work
