#include "my_app.h"

#include <QGuiApplication>
#include <QLocale>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app_notifier.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/post_auth_navigator.h"
#include "helpers/theme/theme_customizer.h"
#include "routes.h"

ViewportFallback viewportFallback(QSize window, int bottomInset) {
  const int w = window.width();
  const int h = window.height();
  const int available = h + bottomInset;
  const bool landscape = w >= available;
  const QSize minimum = landscape ? QSize(400, 300) : QSize(300, 400);
  ViewportFallback result;
  if (w >= minimum.width() && available >= minimum.height()) {
    result.target = window;
    return result;
  }
  result.unchanged = false;
  result.target = QSize(std::max(w, minimum.width()), h >= minimum.height() ? h : minimum.height());
  result.scale = std::min({1.0, double(w) / result.target.width(), double(h) / result.target.height()});
  return result;
}

MyApp::MyApp(QWidget* parent) : QWidget(parent), _notifier(new AppNotifier(this)) {
  setObjectName(QStringLiteral("myApp"));
  Navigator& navigator = NavigationService::navigatorKey();
  _content = navigator.view();
  _content->setParent(this);

  navigator.setPageSource(&getPageRoute);
  connect(&navigator, &Navigator::routeChanged, this, [](const QString& route) {
    PostAuthNavigator::instance().rememberRoute(route.isEmpty() ? std::nullopt : std::optional(route));
  });
  connect(_notifier, &AppNotifier::changed, this, &MyApp::rebuild);
  ThemeCustomizer::setRootUpdater(
      [notifier = _notifier](const ThemeCustomizer& customizer) { notifier->updateTheme(customizer); });
  rebuild();
}

MyApp::~MyApp() {
  ThemeCustomizer::setRootUpdater({});
  // The navigator outlives the root view; its pages do not.
  if (_content) _content->setParent(nullptr);
}

void MyApp::start() {
  // Now inside the host window: the title goes to it.
  rebuild();
  NavigationService::navigatorKey().offAllNamed(initialRoute);
}

void MyApp::rebuild() {
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  QLocale::setDefault(ThemeCustomizer::instance().currentLanguage.locale());
  if (QWidget* top = window()) top->setWindowTitle(QStringLiteral("Зенмор"));
  layoutContent();
}

void MyApp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

void MyApp::layoutContent() {
  // The host keeps its window at least at the minimum layout size, so the content normally fills it.
  // Below that the content keeps the minimum size, anchored at the top left.
  const ViewportFallback fallback = viewportFallback(size());
  _content->setGeometry(QRect(QPoint(0, 0), fallback.unchanged ? size() : fallback.target));
}
