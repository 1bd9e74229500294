// The floor of the start-up benchmark: a bare Qt Widgets window with one label, started as the program
// is, reporting the same line as the start-up probe once its first frame has gone out. It links Qt
// Widgets and nothing else.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include "../startup_probe/launch_clock.h"

namespace {

// Launch to main(): the loader and the static initialisers, as the probe's first stage.
double mainEnteredMs = -1;

class FirstFrameProbe : public QObject {
 public:
  explicit FirstFrameProbe(QWidget* label) : _label(label) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || _done) return false;
    if (_firstPaintMs < 0 && watched->isWidgetType()) _firstPaintMs = launch_clock::sinceLaunchMs();
    if (watched == _label) {
      _done = true;
      launch_clock::reportAfterThisFrame(_firstPaintMs, [](double) {
        return ", \"libraries_at_ms\": 0.0, \"libraries_ms\": " + QByteArray::number(mainEnteredMs, 'f', 1);
      });
    }
    return false;
  }

 private:
  QWidget* _label;
  double _firstPaintMs = -1;
  bool _done = false;
};

}  // namespace

int main(int argc, char** argv) {
  mainEnteredMs = launch_clock::sinceLaunchMs();
  QApplication app(argc, argv);
  QMainWindow window;
  auto* label = new QLabel(QStringLiteral("Зенмор"), &window);
  window.setCentralWidget(label);
  FirstFrameProbe probe(label);
  app.installEventFilter(&probe);
  window.resize(1280, 800);
  window.show();
  QTimer::singleShot(60000, [] { QApplication::exit(1); });
  return QApplication::exec();
}
