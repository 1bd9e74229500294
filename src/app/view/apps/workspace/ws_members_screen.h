#pragma once

#include <QPointer>

#include "controller/apps/workspace/ws_members_controller.h"
#include "view/apps/list_screen_parts.h"

class QToolButton;
class WsMembersTableBox;

// "/app/ws/users": who belongs to the connected workspace, with avatars, roles and online state, a
// search the service performs, a refresh, and a read-only card per member. Changes nothing.
class WsMembersScreen : public list_screen::ScreenFrame {
  Q_OBJECT
 public:
  explicit WsMembersScreen(QWidget* parent = nullptr);

  WsMembersController* controller() const { return _controller; }
  WsMembersTableBox* table() const { return _table; }
  QToolButton* refreshButton() const { return _refresh; }

 protected:
  void repaintForTheme() override;

 private:
  void rebuildToolbar();

  QPointer<WsMembersController> _controller;
  WsMembersTableBox* _table = nullptr;
  QToolButton* _refresh = nullptr;
};
