// Start-up probe: runs the program exactly as src/host/main.cpp does and reports, once the first
// screen has been painted in the main window, the time since the process was launched and the
// resident memory at that moment, as one JSON line on stdout; then it quits.
// The bare window beside it (tests/tools/bare_window) reports the same line: the floor to compare with.

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "app_delegate.h"
#include "di/shutdown.h"
#include "freedesktop_notification_center.h"
#include "launch_clock.h"
#include "main.h"
#include "main_window.h"

namespace {

using launch_clock::sinceLaunchMs;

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
        launch_clock::reportAfterThisFrame(_firstPaintMs);
        break;
      }
    }
    return false;
  }

 private:
  QWidget* _window;
  double _firstPaintMs = -1;
  bool _done = false;
};

}  // namespace

int main(int argc, char** argv) {
  // As the program does it (src/host/main.cpp).
  const ServicesShutdown servicesShutdown;
  QApplication app(argc, argv);
  // The calls still in flight and the deletions still queued end after the windows, before the
  // application object.
  const PendingWorkEnd pendingWorkEnd;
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
