// The one main of every test executable: a single QApplication on the offscreen platform, so
// that widget tests run without a display, then GoogleTest.
#include <QApplication>
#include <QLocale>

#include <gmock/gmock.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("ZenmorTests"));
  QApplication::setApplicationName(QStringLiteral("zenmor-tests"));
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
