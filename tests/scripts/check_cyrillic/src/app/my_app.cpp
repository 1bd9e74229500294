// The allow-list holds for its own file and words only: the display name passes here, other words of
// the same file do not.
#include "fixture.h"

void MyApp::rebuild() {
  window()->setWindowTitle(QStringLiteral("Зенмор"));
  window()->setToolTip(QStringLiteral("Зенмор Про"));  // found
}
