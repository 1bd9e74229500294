// Saves a picture of the whole X display as PNG: grab_screen OUT.png [delay-ms]. For looking at what
// a program started on a virtual display shows.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: grab_screen OUT.png [delay-ms]\n");
    return 2;
  }
  if (argc > 2) QThread::msleep(QString::fromLocal8Bit(argv[2]).toULong());
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  const QPixmap shot = screen->grabWindow(0);
  return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
