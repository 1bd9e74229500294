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
  window.setCentralWidget(navigator().view());
  showWindow(&window, QSize(1200, 900));
}

void SignInPagesTest::TearDown() {
  if (AppSnackbar* snackbar = AppTooltipNotifier::instance().currentSnackbar()) delete snackbar;
}

Navigator& SignInPagesTest::navigator() {
  return NavigationService::navigatorKey();
}

void SignInPagesTest::open(const QString& route) {
  navigator().offAllNamed(route);
  QCoreApplication::processEvents();
}

QString SignInPagesTest::snackbarText() {
  AppSnackbar* snackbar = AppTooltipNotifier::instance().currentSnackbar();
  if (!snackbar) return {};
  QStringList texts;
  for (QLabel* label : snackbar->findChildren<QLabel*>()) texts.append(label->text());
  return texts.join(u'\n');
}

}  // namespace test
