#pragma once

#include <QPointer>
#include <QWidget>

#include "controller/apps/workspace/ws_members_controller.h"

class QToolButton;
class WsMembersTableBox;

// "/app/ws/users": who belongs to the connected workspace, with avatars, roles and online state, a
// search the service performs, a refresh, and a read-only card per member. Changes nothing.
class WsMembersScreen : public QWidget {
  Q_OBJECT
 public:
  explicit WsMembersScreen(QWidget* parent = nullptr);
  ~WsMembersScreen() override;

  WsMembersController* controller() const { return _controller; }
  WsMembersTableBox* table() const { return _table; }
  QToolButton* refreshButton() const { return _refresh; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildToolbar();
  void recomputeMetrics();

  QPointer<WsMembersController> _controller;
  WsMembersTableBox* _table = nullptr;
  QWidget* _page = nullptr;
  QToolButton* _refresh = nullptr;
  int _pageGap = 0;
  int _themeListener = 0;
};
