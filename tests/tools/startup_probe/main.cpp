// Start-up probe: runs the program exactly as src/host/main.cpp does and reports, once the first
// screen has been painted in the main window, the time since the process was launched and the
// resident memory at that moment, as one JSON line on stdout; then it quits.
//
// The launch instant comes from ZENMOR_PROBE_T0_NS (CLOCK_REALTIME nanoseconds, taken by the script
// just before it starts the process); without it the kernel's start time of the process is used.

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <unistd.h>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app_delegate.h"
#include "freedesktop_notification_center.h"
#include "main.h"
#include "main_window.h"

namespace {

qint64 nowNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Milliseconds since the process was launched.
double sinceLaunchMs() {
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

qint64 residentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

// Watches the paints of the main window's widgets; the first paint of the first screen's page ends
// the measurement once that frame has gone out.
class FirstFrameProbe : public QObject {
 public:
  explicit FirstFrameProbe(QWidget* window) : _window(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || _done) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != _window) return false;
    if (_firstPaintMs < 0) _firstPaintMs = sinceLaunchMs();
    // The first screen is drawn inside the root view ("myApp"), by its page frame.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
      if (w->objectName() == u"myApp") {
        _done = true;
        // The paint completes and the frame is flushed before the next turn of the event loop.
        QTimer::singleShot(0, [this] { report(); });
        break;
      }
    }
    return false;
  }

 private:
  void report() {
    const double frameMs = sinceLaunchMs();
    std::printf("{\"first_window_paint_ms\": %.1f, \"first_screen_frame_ms\": %.1f, \"rss_kib\": %lld}\n",
                _firstPaintMs, frameMs, static_cast<long long>(residentKiB()));
    std::fflush(stdout);
    QApplication::exit(0);
  }

  QWidget* _window;
  double _firstPaintMs = -1;
  bool _done = false;
};

}  // namespace

int main(int argc, char** argv) {
  // As the program does it (src/host/main.cpp).
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Zenmor"));
  QApplication::setApplicationName(QStringLiteral("zenmor"));
  QApplication::setApplicationDisplayName(QStringLiteral("Зенмор"));
  QApplication::setQuitOnLastWindowClosed(true);

  AppDelegate delegate(std::make_unique<FreedesktopNotificationCenter>());
  MainWindow window(&delegate);
  FirstFrameProbe probe(&window);
  app.installEventFilter(&probe);
  window.resize(1280, 800);
  window.awake();
  window.show();

  auto started = appMain(QApplication::arguments(), &window);
  // A start-up that never paints its first screen is a failure of its own.
  QTimer::singleShot(60000, [] {
    std::fprintf(stderr, "no first screen within 60 s\n");
    QApplication::exit(1);
  });
  const int status = QApplication::exec();
  AppDelegate::setShared(nullptr);
  return status;
}
