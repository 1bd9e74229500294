#pragma once

#include <functional>

#include "controller/my_controller.h"

class QWidget;
struct AboutInfo;

// The controller of one application frame. It follows the theme (repainting the frame and closing the
// settings panel) and runs the frame's account and workspace actions, so that the frame's views do no
// I/O themselves. The first frame to be built registers its controller; the registration goes with
// that frame.
class LayoutController : public MyController {
  Q_OBJECT
 public:
  explicit LayoutController(QObject* parent = nullptr);
  ~LayoutController() override;

  // The registered controller, or null.
  static LayoutController* registered();
  // The controller of the frame that holds `widget` (the nearest ancestor's); a part of a frame shown
  // on its own, without its frame, gets one of its own.
  static LayoutController* of(QWidget* widget);

  // Signs out (completing also when the service call fails) and opens "/auth/login" as the only
  // route.
  void logOut();
  // Leaves the connected workspace; the workspace session opens the workspace list, also when the
  // service call fails.
  void leaveWorkspace();
  // Loads the program's versions and hands them to `show`, the about-program modal the view has opened.
  void showAbout(std::function<void(const AboutInfo&)> show);

 signals:
  // The theme changed: repaint, and close the settings panel when it is open.
  void themeChanged();

 private:
  QCoro::Task<> _showVersions(std::function<void(const AboutInfo&)> show);

  int _themeListener = 0;
};
