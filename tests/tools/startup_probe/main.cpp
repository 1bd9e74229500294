// Start-up probe: runs the program exactly as src/host/main.cpp does and reports, once the first
// screen has been painted in the main window, the time since the process was launched and the
// resident memory at that moment, as one JSON line on stdout; then it quits.
// The bare window beside it (tests/tools/bare_window) reports the same line: the floor to compare with.
//
// The line also gives the stages of the start, each as "<stage>_at_ms" (its begin since launch, -1 when
// it did not happen before the first frame) and "<stage>_ms" (its time):
//   libraries     launch to main(): the loader and the static initialisers
//   application   the application object, the main window and its channel
//   settings      the preference store, the language, and the keyring's answer
//   translations  the translations and messages of the language
//   fonts         the fonts, styles and palettes
//   images        the pictures decoded (for the first frame)
//   tls           the platform's trusted roots read
//   channel       gRPC started and its channel made (the roots parsed)
//   screen        the root view and the first screen built
//   frame         from the first screen built to its frame, the pictures decoded for it left out
//   other         the rest (start-up steps that wait for the service, the notifications, the bus)

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <QByteArray>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

#include "app_delegate.h"
#include "core/startup_timeline.h"
#include "di/shutdown.h"
#include "freedesktop_notification_center.h"
#include "launch_clock.h"
#include "main.h"
#include "main_window.h"

namespace {

using launch_clock::sinceLaunchMs;
namespace timeline = startup_timeline;

// The monotonic instants the probe marks itself.
qint64 mainEnteredNs = 0;
qint64 appMainStartedNs = 0;

// The stage fields of the report line, for a first frame `frameMs` after launch.
QByteArray stageFields(double frameMs) {
  // Monotonic instants as milliseconds since launch.
  const double nowLaunchMs = sinceLaunchMs();
  const qint64 nowNs = timeline::nowNs();
  const auto sinceLaunch = [&](qint64 ns) { return nowLaunchMs - double(nowNs - ns) / 1e6; };
  const std::vector<timeline::Span> spans = timeline::spans();

  QByteArray fields;
  double listed = 0;
  const auto add = [&](const char* name, double at, double ms) {
    fields += QByteArray(", \"") + name + "_at_ms\": " + QByteArray::number(at, 'f', 1) + ", \"" + name +
              "_ms\": " + QByteArray::number(ms, 'f', 1);
    listed += ms;
  };
  // The spans of the stages, those that ended before the frame.
  const auto stage = [&](const char* name, std::initializer_list<const char*> names) {
    double at = -1;
    double ms = 0;
    for (const timeline::Span& span : spans) {
      bool ours = false;
      for (const char* each : names) ours = ours || qstrcmp(span.stage, each) == 0;
      if (!ours || sinceLaunch(span.endNs) > frameMs) continue;
      if (at < 0 || sinceLaunch(span.beginNs) < at) at = sinceLaunch(span.beginNs);
      ms += double(span.endNs - span.beginNs) / 1e6;
    }
    add(name, at, ms);
  };

  const double mainMs = sinceLaunch(mainEnteredNs);
  add("libraries", 0, mainMs);
  add("application", mainMs, sinceLaunch(appMainStartedNs) - mainMs);
  stage("settings", {timeline::kSettings, timeline::kKeyring});
  stage("translations", {timeline::kTranslations});
  stage("fonts", {timeline::kFonts});
  stage("images", {timeline::kImages});
  stage("tls", {timeline::kTlsRoots});
  stage("channel", {timeline::kChannel});
  stage("screen", {timeline::kFirstScreen});
  // From the first screen built to its frame, less the spans inside it (the pictures it decoded).
  double screenEndMs = -1;
  for (const timeline::Span& span : spans)
    if (qstrcmp(span.stage, timeline::kFirstScreen) == 0) screenEndMs = sinceLaunch(span.endNs);
  if (screenEndMs >= 0) {
    double inside = 0;
    for (const timeline::Span& span : spans) {
      if (sinceLaunch(span.beginNs) >= screenEndMs && sinceLaunch(span.endNs) <= frameMs)
        inside += double(span.endNs - span.beginNs) / 1e6;
    }
    add("frame", screenEndMs, frameMs - screenEndMs - inside);
  } else {
    add("frame", -1, 0);
  }
  fields += ", \"other_ms\": " + QByteArray::number(frameMs - listed, 'f', 1);
  // Every span as it was kept, for a closer look: "<stage> <begin>+<length>" in milliseconds since launch.
  QByteArrayList kept;
  for (const timeline::Span& span : spans) {
    kept += QByteArray(span.stage) + ' ' + QByteArray::number(sinceLaunch(span.beginNs), 'f', 1) + '+' +
            QByteArray::number(double(span.endNs - span.beginNs) / 1e6, 'f', 1);
  }
  fields += ", \"spans\": \"" + kept.join(", ") + '"';
  return fields;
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
        launch_clock::reportAfterThisFrame(_firstPaintMs, &stageFields);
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
  mainEnteredNs = timeline::nowNs();
  // As the program does it (src/host/main.cpp).
  const ServicesShutdown servicesShutdown;
  const qint64 applicationBeginNs = timeline::nowNs();
  QApplication app(argc, argv);
  timeline::record("qapplication", applicationBeginNs, timeline::nowNs());
  // The calls still in flight and the deletions still queued end after the windows, before the
  // application object.
  const PendingWorkEnd pendingWorkEnd;
  QApplication::setOrganizationName(QStringLiteral("Zenmor"));
  QApplication::setApplicationName(QStringLiteral("zenmor"));
  QApplication::setApplicationDisplayName(QStringLiteral("Зенмор"));
  QApplication::setQuitOnLastWindowClosed(true);

  const qint64 delegateBeginNs = timeline::nowNs();
  AppDelegate delegate(std::make_unique<FreedesktopNotificationCenter>());
  timeline::record("delegate", delegateBeginNs, timeline::nowNs());
  MainWindow window(&delegate);
  FirstFrameProbe probe(&window);
  app.installEventFilter(&probe);
  window.resize(1280, 800);
  window.awake();
  const qint64 showBeginNs = timeline::nowNs();
  window.show();
  timeline::record("show", showBeginNs, timeline::nowNs());

  appMainStartedNs = timeline::nowNs();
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
