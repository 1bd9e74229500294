#pragma once

#include <QSize>
#include <QWidget>

class AppNotifier;

// How the content is laid out in a window smaller than the minimum layout size: landscape content
// needs 400 x 300, portrait 300 x 400 (the bottom inset counted into the height).
struct ViewportFallback {
  bool unchanged = true;
  QSize target;        // the size the content is laid out at
  double scale = 1.0;  // the uniform factor that fits `target` into the window
};
ViewportFallback viewportFallback(QSize window, int bottomInset = 0);

// The root view: shows the navigator's top page, follows the language and the theme, and is rebuilt
// on every notification of its AppNotifier.
class MyApp : public QWidget {
  Q_OBJECT
 public:
  static inline const QString initialRoute = QStringLiteral("/");

  explicit MyApp(QWidget* parent = nullptr);
  ~MyApp() override;

  AppNotifier* notifier() const { return _notifier; }

  // Opens the initial route.
  void start();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void layoutContent();

  AppNotifier* _notifier;
  QWidget* _content;
};
