#pragma once

#include <QObject>

// The not-found page's controller.
class Error404Controller : public QObject {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("error_404_controller");
  using QObject::QObject;

  // Replaces the current route with "/", whose home screen chooses the landing route.
  void goToDashboardScreen();
};
