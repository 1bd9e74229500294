#include "main.h"

#include <QApplication>

#include <memory>

#include "app_delegate.h"
#include "di/shutdown.h"
#include "freedesktop_notification_center.h"
#include "main_window.h"

int main(int argc, char** argv) {
  // Ends the services and gRPC after the window and the application object below are gone.
  const ServicesShutdown servicesShutdown;
  // The sign-in window's web engine is loaded with the first sign-in window, not here (see
  // oauth_web_view_host.cpp): a start without it paints sooner and holds less.
  QApplication app(argc, argv);
  // The calls still in flight and the deletions still queued end after the windows, before the
  // application object.
  const PendingWorkEnd pendingWorkEnd;
  QApplication::setOrganizationName(QStringLiteral("Zenmor"));
  QApplication::setApplicationName(QStringLiteral("zenmor"));
  QApplication::setApplicationDisplayName(QStringLiteral("Зенмор"));
  // Closing the last window ends the program.
  QApplication::setQuitOnLastWindowClosed(true);

  AppDelegate delegate(std::make_unique<FreedesktopNotificationCenter>());
  MainWindow window(&delegate);
  window.resize(1280, 800);
  window.awake();
  window.show();

  // The application library runs all of its logic on this thread's event loop.
  auto started = appMain(QApplication::arguments(), &window);
  const int status = QApplication::exec();
  AppDelegate::setShared(nullptr);
  return status;
}
