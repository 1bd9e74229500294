#include "core/finishing_work.h"

#include <QObject>

#include <qcoro/qcorosignal.h>

#include "core/launch_in.h"

namespace finishing_work {

namespace {
class Tracker : public QObject {
  Q_OBJECT
 public:
  int unfinished = 0;
 signals:
  void allFinished();
};

Tracker& tracker() {
  // Never deleted: tasks may end while the process is being torn down.
  static auto* instance = new Tracker;
  return *instance;
}

QCoro::Task<> kept(QCoro::Task<> task) {
  // Counted until it ends, whether it succeeds or fails; launchIn reports the failure.
  struct Count {
    Count() { ++tracker().unfinished; }
    ~Count() {
      if (--tracker().unfinished == 0) emit tracker().allFinished();
    }
  } count;
  co_await std::move(task);
}
}  // namespace

void finish(QCoro::Task<> task, QString what) {
  launchIn(nullptr, kept(std::move(task)), std::move(what));
}

int unfinished() {
  return tracker().unfinished;
}

QCoro::Task<> whenFinished() {
  if (tracker().unfinished == 0) co_return;
  auto finished = qCoro(&tracker(), &Tracker::allFinished);
  co_await std::move(finished);
}

}  // namespace finishing_work

#include "finishing_work.moc"
