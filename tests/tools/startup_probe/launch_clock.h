#pragma once

// The clock of the start-up probes: the time since the process was launched and its resident memory.
//
// The launch instant comes from ZENMOR_PROBE_T0_NS (CLOCK_REALTIME nanoseconds, taken by the script
// just before it starts the process); without it the kernel's start time of the process is used.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QTimer>
#include <QtGlobal>

#include <unistd.h>
#include <cstdio>
#include <ctime>

namespace launch_clock {

inline qint64 nowNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Milliseconds since the process was launched.
inline double sinceLaunchMs() {
  bool ok = false;
  const qint64 t0 = qEnvironmentVariable("ZENMOR_PROBE_T0_NS").toLongLong(&ok);
  if (ok) return (nowNs(CLOCK_REALTIME) - t0) / 1e6;
  // Field 22 of /proc/self/stat: the start time in clock ticks after boot.
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  const double startS = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
  return (nowNs(CLOCK_BOOTTIME) / 1e9 - startS) * 1000.0;
}

// A line of /proc/self/status ("VmRSS:", "Threads:") as a number; -1 when absent.
inline qint64 statusValue(const QByteArray& name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(name)) return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

// The probe's one line of output; `more` (fields, each with a leading comma) goes before its end.
inline void report(double firstWindowPaintMs, double firstScreenFrameMs, const QByteArray& more = {}) {
  std::printf(
      "{\"first_window_paint_ms\": %.1f, \"first_screen_frame_ms\": %.1f, \"rss_kib\": %lld, \"threads\": "
      "%lld%s}\n",
      firstWindowPaintMs, firstScreenFrameMs, static_cast<long long>(statusValue("VmRSS:")),
      static_cast<long long>(statusValue("Threads:")), more.constData());
  std::fflush(stdout);
}

// The watched first frame is being painted: once the paint is complete and the frame is flushed,
// before the next turn of the event loop, the line is printed (with the fields `more` gives for the
// frame's time since launch) and the probe quits.
template <typename More>
void reportAfterThisFrame(double firstWindowPaintMs, More more) {
  QTimer::singleShot(0, [firstWindowPaintMs, more] {
    const double frameMs = sinceLaunchMs();
    report(firstWindowPaintMs, frameMs, more(frameMs));
    QCoreApplication::exit(0);
  });
}
inline void reportAfterThisFrame(double firstWindowPaintMs) {
  reportAfterThisFrame(firstWindowPaintMs, [](double) { return QByteArray(); });
}

}  // namespace launch_clock
