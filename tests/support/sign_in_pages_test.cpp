/*
 * Shows the navigator's view in the fixture's window, moves it between routes, and gathers the
 * label texts of the snackbars, which teardown deletes.
 */
#include "support/sign_in_pages_test.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QStringList>

#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "support/ui_test_support.h"

namespace test {

void SignInPagesTest::SetUp() {
  resetAppearance();
  // QMainWindow takes ownership of the view it is given.
  window.setCentralWidget(navigator().view());
  showWindow(&window, QSize(1200, 900));
}

void SignInPagesTest::TearDown() {
  for (AppSnackbar* snackbar : AppTooltipNotifier::instance().snackbars()) delete snackbar;
}

Navigator& SignInPagesTest::navigator() {
  return NavigationService::navigatorKey();
}

void SignInPagesTest::open(const QString& route) {
  navigator().offAllNamed(route);
  // Handles only the events pending now; a test must wait itself for work that finishes later.
  QCoreApplication::processEvents();
}

// Every snackbar shown, the one of the last message last: the text ends with that message.
QString SignInPagesTest::snackbarText() {
  AppTooltipNotifier& notifier = AppTooltipNotifier::instance();
  QList<AppSnackbar*> shown = notifier.snackbars();
  if (AppSnackbar* last = notifier.currentSnackbar()) {
    // Taken out before it is appended, so it is not listed twice: a, b, c with b current becomes
    // a, c, b.
    shown.removeAll(last);
    shown.append(last);
  }
  QStringList texts;
  for (const AppSnackbar* snackbar : shown)
    for (QLabel* label : snackbar->findChildren<QLabel*>()) texts.append(label->text());
  return texts.join(u'\n');
}

}  // namespace test
