#include "fuzz_support.h"

#include <QApplication>

namespace test {

void ensureFuzzApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  // Never ended: made on the first input, an application held in a static would end after the statics
  // made since (the drawn icons' cache, the input devices of the first key event), and its cleanup
  // would reach into them.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

}  // namespace test
