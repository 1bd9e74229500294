#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QtGlobal>

#include <ctime>

namespace test {

// The CPU time the calling thread has used, in milliseconds: the work of the UI thread itself, not the
// time it spent waiting on the service or on other programs sharing the machine.
inline qint64 threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The bound of a hostile input's work: it catches work that grows without limit, not a constant
// factor, and the sanitizers' own checks make everything several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kHostileBoundMs = 15000;
#else
inline constexpr qint64 kHostileBoundMs = 5000;
#endif

// The CPU time of the process's threads of one name (a thread pool's, named after the pool; the system
// keeps the first 15 bytes of a name) since this was made, in milliseconds. A thread that ends meanwhile
// takes its part with it, which a pool's threads do only after 30 s idle.
class NamedThreadsCpu {
 public:
  explicit NamedThreadsCpu(const QByteArray& name) : _name(name.left(15)), _start(read()) {}

  qint64 elapsedMs() const {
    qint64 nanoseconds = 0;
    const QHash<QString, qint64> now = read();
    for (auto it = now.cbegin(); it != now.cend(); ++it)
      nanoseconds += it.value() - _start.value(it.key(), 0);
    return nanoseconds / 1000000;
  }

 private:
  // Nanoseconds on a processor per thread of the name, by thread id.
  QHash<QString, qint64> read() const {
    QHash<QString, qint64> times;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& id : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile comm(tasks + u'/' + id + QStringLiteral("/comm"));
      if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != _name) continue;
      QFile schedstat(tasks + u'/' + id + QStringLiteral("/schedstat"));
      if (schedstat.open(QIODevice::ReadOnly))
        times.insert(id, schedstat.readAll().split(' ').value(0).toLongLong());
    }
    return times;
  }

  QByteArray _name;
  QHash<QString, qint64> _start;
};

}  // namespace test
