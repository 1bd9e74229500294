// The one main of every test executable: a single QApplication on the offscreen platform, so
// that widget tests run without a display, then GoogleTest; at the end the services and gRPC end in
// order.
#include <QApplication>
#include <QLocale>

#include <gmock/gmock.h>

#include "di/shutdown.h"

int main(int argc, char** argv) {
  // The services and gRPC end after the application object, before the process exits.
  const ServicesShutdown servicesShutdown;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The calls still in flight and the deletions still queued end before the application object.
  const PendingWorkEnd pendingWorkEnd;
  QApplication::setOrganizationName(QStringLiteral("ZenmorTests"));
  QApplication::setApplicationName(QStringLiteral("zenmor-tests"));
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
