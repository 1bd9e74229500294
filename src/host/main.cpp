#include "main.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Zenmor"));
  QApplication::setApplicationName(QStringLiteral("zenmor"));
  QApplication::setApplicationDisplayName(QStringLiteral("Зенмор"));

  QMainWindow window;
  window.resize(1280, 800);
  window.show();

  // The application library runs all of its logic on this thread's event loop.
  auto started = appMain(QApplication::arguments(), &window);
  return QApplication::exec();
}
