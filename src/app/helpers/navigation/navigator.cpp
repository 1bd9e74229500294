/*
 * Keeps a stack of open routes, each with its page widget and the controllers registered for it,
 * and shows the top one in a stacked widget. A navigation resolves the route through the guards,
 * builds the new entry, changes the stack, shows the new top, disposes of what was removed and
 * then emits routeChanged. While a page is being built, _building points to its entry, which sends
 * new controllers and parameter reads there and postpones further navigation to the event loop.
 */
#include "helpers/navigation/navigator.h"

#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

#include "core/dev_log.h"

Navigator::Navigator(QObject* parent) : QObject(parent) {}

Navigator::~Navigator() {
  resetForTesting();
}

void Navigator::resetForTesting() {
  _pages.clear();
  _pageSource = {};
  closeAll();
}

// Deletes at once instead of through deleteLater, so it needs no running event loop. Each entry
// leaves the stack before its objects die, and controllers go before their page.
void Navigator::closeAll() {
  while (!_stack.empty()) {
    std::unique_ptr<Entry> entry = std::move(_stack.back());
    _stack.pop_back();
    for (auto& bound : entry->controllers) delete bound.controller.data();
    delete entry->page.data();
  }
}

void Navigator::setPages(std::vector<GetPage> pages) {
  _pages = std::move(pages);
}

// The source is asked at once and again on every navigation; an empty function keeps the current
// pages.
void Navigator::setPageSource(std::function<std::vector<GetPage>()> source) {
  _pageSource = std::move(source);
  if (_pageSource) _pages = _pageSource();
}

// The pointer refers into _pages and becomes invalid when that list is replaced.
const GetPage* Navigator::findPage(const QString& path) const {
  for (const GetPage& page : _pages) {
    if (page.name == path) return &page;
  }
  return nullptr;
}

QStackedWidget* Navigator::view() {
  if (!_view) {
    _view = new QStackedWidget();
    _view->setObjectName(QStringLiteral("navigatorView"));
    // Routes may be opened before the view exists, so their pages are added now, oldest first.
    for (const auto& entry : _stack) {
      if (entry->page) _view->addWidget(entry->page);
    }
    showTop();
  }
  return _view;
}

QWidget* Navigator::mountedView() const {
  return _view && _view->parentWidget() ? _view.data() : nullptr;
}

// For "/units?page=2" the name is the whole string, the path is "/units" and the parameters hold
// page = 2. If a key is repeated, the last value wins.
RouteSettings Navigator::parseRoute(const QString& route) {
  RouteSettings settings;
  settings.name = route;
  const QUrl url(route);
  settings.path = url.path();
  if (settings.path.isEmpty()) settings.path = route.section(u'?', 0, 0);
  const QUrlQuery query(url);
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
    settings.parameters.insert(key, value);
  return settings;
}

// Follows guard redirects until a page lets the route through. The first guard that answers
// decides, and the rest are skipped. An unknown path gives notFoundRoute.
QString Navigator::resolve(const QString& route) const {
  QString target = route;
  // The bound is inclusive: with a limit of 2, the original route and two redirect targets are
  // tried before giving up.
  for (int hop = 0; hop <= maxRedirects; ++hop) {
    const GetPage* page = findPage(parseRoute(target).path);
    if (!page) return notFoundRoute;
    std::optional<QString> redirect;
    for (const auto& middleware : page->middlewares) {
      redirect = middleware->redirect(target);
      if (redirect) break;
    }
    if (!redirect) return target;
    target = *redirect;
  }
  qCWarning(lcApp).noquote() << "Navigator: guards keep redirecting from" << route;
  return notFoundRoute;
}

void Navigator::toNamed(const QString& route) {
  navigate(route, Mode::push);
}
void Navigator::offNamed(const QString& route) {
  navigate(route, Mode::replace);
}
void Navigator::offAllNamed(const QString& route) {
  navigate(route, Mode::replaceAll);
}

void Navigator::back() {
  if (_building) {
    QTimer::singleShot(0, this, [this] { back(); });
    return;
  }
  // The last remaining route is never closed.
  if (_stack.size() < 2) return;
  std::unique_ptr<Entry> top = std::move(_stack.back());
  _stack.pop_back();
  showTop();
  dispose(std::move(top));
  emit routeChanged(currentRoute());
}

void Navigator::navigate(const QString& route, Mode mode) {
  // A page that navigates while it is being built does so once the build is over.
  if (_building) {
    QTimer::singleShot(0, this, [this, route, mode] { navigate(route, mode); });
    return;
  }
  if (_pageSource) _pages = _pageSource();
  const QString target = resolve(route);
  // Compares the full name after redirects, so pushing the open route again does nothing, while a
  // different query opens a new entry.
  if (mode == Mode::push && !_stack.empty() && _stack.back()->settings.name == target) return;

  // Built before the old entries are removed, so their pages and controllers still exist during
  // the build.
  std::unique_ptr<Entry> entry = build(target);
  std::vector<std::unique_ptr<Entry>> removed;
  if (mode == Mode::replace && !_stack.empty()) {
    removed.push_back(std::move(_stack.back()));
    _stack.pop_back();
  } else if (mode == Mode::replaceAll) {
    removed = std::move(_stack);
    _stack.clear();
  }
  _stack.push_back(std::move(entry));
  showTop();
  for (auto& old : removed) dispose(std::move(old));
  emit routeChanged(currentRoute());
}

std::unique_ptr<Navigator::Entry> Navigator::build(const QString& route) {
  auto entry = std::make_unique<Entry>();
  entry->settings = parseRoute(route);
  const GetPage* page = findPage(entry->settings.path);
  _building = entry.get();
  try {
    if (page && page->page) entry->page = page->page(entry->settings);
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "Navigator: page" << route << "failed to build:" << e.what();
  }
  _building = nullptr;
  // A missing or failed page becomes a blank widget, so the stack and the view still have
  // something to show.
  if (!entry->page) entry->page = new QWidget();
  if (_view) _view->addWidget(entry->page);
  return entry;
}

void Navigator::dispose(std::unique_ptr<Entry> entry) {
  // The route may close from inside one of its own widgets' handlers: hide it now, delete it once
  // that handler has returned.
  if (entry->page) {
    if (_view) _view->removeWidget(entry->page);
    entry->page->hide();
    entry->page->deleteLater();
  }
  for (auto& bound : entry->controllers) {
    if (bound.controller) bound.controller->deleteLater();
  }
}

void Navigator::showTop() {
  if (_view && !_stack.empty() && _stack.back()->page) _view->setCurrentWidget(_stack.back()->page);
}

QString Navigator::currentRoute() const {
  return _stack.empty() ? QString() : _stack.back()->settings.name;
}
QString Navigator::currentPath() const {
  return _stack.empty() ? QString() : _stack.back()->settings.path;
}

// During a build these are the new route's parameters, although currentRoute still names the old
// top.
QMap<QString, QString> Navigator::parameters() const {
  if (_building) return _building->settings.parameters;
  return _stack.empty() ? QMap<QString, QString>() : _stack.back()->settings.parameters;
}

QStringList Navigator::stack() const {
  QStringList names;
  for (const auto& entry : _stack) names.append(entry->settings.name);
  return names;
}

QWidget* Navigator::currentPage() const {
  return _stack.empty() ? nullptr : _stack.back()->page.data();
}

// The controller belongs to the route being built, or else to the top one, and is deleted when
// that route closes.
void Navigator::put(QObject* controller, const QString& tag) {
  Entry* owner = _building ? _building : (_stack.empty() ? nullptr : _stack.back().get());
  if (!owner) {
    // No route to close it with: it lives until the process ends.
    qCWarning(lcApp) << "Navigator: controller registered without a route";
    return;
  }
  owner->controllers.push_back({controller, tag});
}

Navigator& NavigationService::navigatorKey() {
  // Created on first use and never deleted, so its destructor does not run at process exit.
  static Navigator* navigator = new Navigator();
  return *navigator;
}
