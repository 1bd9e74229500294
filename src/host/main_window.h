#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/method_channel.h"

class AppDelegate;
class OAuthWebViewHost;

// The program's main window. It answers the application's calls on the window channel
// ("openOAuth", "showNotification", "cancelNotifications") and tells the application when it was
// minimised ("iconified").
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr QSize minLandscapeSize{400, 300};
  static constexpr QSize minPortraitSize{300, 400};

  // `appDelegate` (may be null) is the program's delegate that posts notifications.
  explicit MainWindow(AppDelegate* appDelegate = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Sets the window up once it exists: its minimum size, the window channel and the delegate.
  void awake();

  OAuthWebViewHost* oauth() const { return _oauth; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Landscape content (a square included) may not shrink below 400 x 300, portrait below 300 x 400.
  void applyMinimumContentSize();
  void attachWindowChannel();
  QCoro::Task<QVariant> handleWindowMethod(QString method, QVariant arguments);
  AppDelegate* findDelegate() const;

  OAuthWebViewHost* _oauth;
  std::optional<MethodChannel> _windowChannel;
  QPointer<AppDelegate> _appDelegate;
};
