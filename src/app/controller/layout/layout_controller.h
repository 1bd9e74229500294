#pragma once

#include <QObject>

// The controller of one application frame: it follows the theme (repainting the frame and closing
// the settings panel). The first frame to be built registers its controller; the registration goes
// with that frame.
class LayoutController : public QObject {
  Q_OBJECT
 public:
  explicit LayoutController(QObject* parent = nullptr);
  ~LayoutController() override;

  // The registered controller, or null.
  static LayoutController* registered();

 signals:
  // The theme changed: repaint, and close the settings panel when it is open.
  void themeChanged();

 private:
  int _listener = 0;
};
