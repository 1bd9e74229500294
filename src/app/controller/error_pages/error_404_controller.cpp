/*
 * Leaves the not-found page through the application-wide navigator, keeping no state.
 */
#include "controller/error_pages/error_404_controller.h"

#include "helpers/navigation/navigator.h"

void Error404Controller::goToDashboardScreen() {
  NavigationService::navigatorKey().offNamed(QStringLiteral("/"));
}
