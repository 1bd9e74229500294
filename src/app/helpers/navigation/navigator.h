#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class QWidget;

// A check that runs before a route opens: it lets the navigation through (nothing) or names the
// route to open instead.
class RouteMiddleware {
 public:
  virtual ~RouteMiddleware() = default;
  virtual std::optional<QString> redirect(const QString& route) const = 0;
};

// The route a page is built for: its full name as opened (path and query), the path, and the query
// parameters.
struct RouteSettings {
  QString name;
  QString path;
  QMap<QString, QString> parameters;
};

// One entry of the route table: a path, the factory of its page, and its guards in the order they run.
struct GetPage {
  QString name;
  std::function<QWidget*(const RouteSettings&)> page;
  std::vector<std::shared_ptr<const RouteMiddleware>> middlewares;
};

// The application's navigation stack of named routes over Qt Widgets. Every navigation runs the
// guards of the target route in order; the first guard that names another route wins, and the
// guards of that route run in turn. A path outside the table opens the not-found page.
//
// Each open route owns its page widget and the controllers registered for it (put): both are deleted
// when the route is removed from the stack. Only the top route's page is shown.
class Navigator : public QObject {
  Q_OBJECT
 public:
  static inline const QString notFoundRoute = QStringLiteral("/error/404");
  // Redirect chains longer than this are a loop of guards; the not-found page ends them.
  static constexpr int maxRedirects = 16;

  explicit Navigator(QObject* parent = nullptr);
  ~Navigator() override;

  void setPages(std::vector<GetPage> pages);
  // Where the table comes from: asked again before every navigation, so that guards built from the
  // loaded role list follow it.
  void setPageSource(std::function<std::vector<GetPage>()> source);
  const std::vector<GetPage>& pages() const { return _pages; }
  const GetPage* findPage(const QString& path) const;

  // The widget that shows the top route's page; created on first use, owned by the caller's layout.
  QStackedWidget* view();
  // The view once it has been placed in the application's window; null before (or after it went).
  QWidget* mountedView() const;

  // The route that a navigation to `route` ends on after its guards (and redirects) ran.
  QString resolve(const QString& route) const;

  // Pushes the route; nothing when the resolved route is already the current one.
  void toNamed(const QString& route);
  // Replaces the current route.
  void offNamed(const QString& route);
  // Replaces the whole stack with the route.
  void offAllNamed(const QString& route);
  // Removes the top route; the last route stays.
  void back();

  // The current route as it was opened (path and query); "" while the stack is empty.
  QString currentRoute() const;
  QString currentPath() const;
  QMap<QString, QString> parameters() const;
  QStringList stack() const;
  QWidget* currentPage() const;

  // Registers a controller for the route being built (the current route outside a build) under an
  // optional tag; the navigator deletes it when that route is removed.
  void put(QObject* controller, const QString& tag = {});
  // The registered controller of that type and tag, from the top route down; null when none.
  template <typename T>
  T* find(const QString& tag = {}) const {
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it) {
      for (const auto& bound : (*it)->controllers) {
        if (bound.tag != tag) continue;
        if (auto* typed = qobject_cast<T*>(bound.controller.data())) return typed;
      }
    }
    return nullptr;
  }

  // Forced removal: the controller of that type and tag (the first found from the top route down) leaves
  // its route's registrations at once and is deleted on the next turn of the event loop, whether or not its
  // route closes. False when none is registered.
  template <typename T>
  bool remove(const QString& tag = {}) {
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it) {
      auto& bound = (*it)->controllers;
      for (auto at = bound.begin(); at != bound.end(); ++at) {
        if (at->tag != tag || !qobject_cast<T*>(at->controller.data())) continue;
        QPointer<QObject> controller = at->controller;
        bound.erase(at);
        controller->deleteLater();
        return true;
      }
    }
    return false;
  }

  // Closes every route at once: their controllers and pages are deleted. The navigator outlives the
  // window; at the end of the process what its routes hold goes before the services do.
  void closeAll();
  // Test seam: closes every route at once and forgets the table.
  void resetForTesting();

  // Splits a route into its path and query parameters.
  static RouteSettings parseRoute(const QString& route);

 signals:
  // After every change of the stack, with the current route.
  void routeChanged(const QString& route);

 private:
  struct BoundController {
    QPointer<QObject> controller;
    QString tag;
  };
  struct Entry {
    RouteSettings settings;
    QPointer<QWidget> page;
    std::vector<BoundController> controllers;
  };
  enum class Mode { push, replace, replaceAll };

  void navigate(const QString& route, Mode mode);
  std::unique_ptr<Entry> build(const QString& route);
  void dispose(std::unique_ptr<Entry> entry);
  void showTop();

  std::vector<GetPage> _pages;
  std::function<std::vector<GetPage>()> _pageSource;
  std::vector<std::unique_ptr<Entry>> _stack;
  Entry* _building = nullptr;
  QPointer<QStackedWidget> _view;
};

// The root navigator of the application.
class NavigationService {
 public:
  static Navigator& navigatorKey();
};
