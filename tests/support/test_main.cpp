// The one main of every test executable: a single QApplication on the offscreen platform, so
// that widget tests run without a display, then GoogleTest; at the end the services and gRPC end in
// order. The tests of a suite run in one process: after each test, what it left open fails it, and the
// process-wide state is put back as a new process has it (process_state.h).
#include <QApplication>
#include <QGuiApplication>
#include <QLocale>

#include <gmock/gmock.h>

#include "di/shutdown.h"
#include "process_state.h"

namespace {

class ProcessStateReset : public ::testing::EmptyTestEventListener {
 public:
  ProcessStateReset() : _locale(QLocale()), _direction(QGuiApplication::layoutDirection()) {}

  // Runs after the test's fixture is gone, still counted as the test's: a failure added here is its.
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const QString& leftover : test::leftoversOfTest())
      ADD_FAILURE() << "the test ended with " << leftover.toStdString();
    test::resetProcessState();
    QLocale::setDefault(_locale);
    QGuiApplication::setLayoutDirection(_direction);
    QApplication::setOrganizationName(QStringLiteral("ZenmorTests"));
    QApplication::setApplicationName(QStringLiteral("zenmor-tests"));
  }

 private:
  QLocale _locale;
  Qt::LayoutDirection _direction;
};

}  // namespace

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
  // Appended after the printers, it is told of a test's end before them: what it finds is printed with
  // the test.
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateReset);
  return RUN_ALL_TESTS();
}
