#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "controller/apps/workspace/ws_unit_list_controller.h"
#include "helpers/widgets/catalogue/unit_edit_dialog.h"

class FabMenu;
class MyText;
class QToolButton;
class WsUnitsTableBox;

// "/app/ws/units": the connected workspace's own measurement units. Units are created by hand, copied
// from the service's global units or imported from a JSON file (the floating add button), edited,
// exported and deleted from their row, and the checked ones exported or deleted together.
class WsUnitListScreen : public QWidget {
  Q_OBJECT
 public:
  explicit WsUnitListScreen(QWidget* parent = nullptr);
  ~WsUnitListScreen() override;

  WsUnitListController* controller() const { return _controller; }
  WsUnitsTableBox* table() const { return _table; }
  FabMenu* fab() const { return _fab; }

  // The actions of the floating button's entries and the toolbar, for the screen's own buttons and
  // for tests.
  QCoro::Task<> createByHand();
  QCoro::Task<> copyFromGlobal();
  QCoro::Task<> importFromFile();
  QCoro::Task<> exportUnit(WsUnit unit);
  QCoro::Task<> exportSelected();
  QCoro::Task<> editUnit(WsUnit unit);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildToolbar();
  void recomputeMetrics();
  void confirmDeleteUnit(const WsUnit& unit);
  void confirmDeleteSelected();
  // The creation dialog, prefilled when the values are given; its unit is created through the
  // controller.
  QCoro::Task<> openCreateDialog(std::optional<QString> name, UnitCreateDialogOptions options);
  // Runs a root task of the screen; a failure is reported once.
  void run(QCoro::Task<> task, const QString& what);

  QPointer<WsUnitListController> _controller;
  WsUnitsTableBox* _table = nullptr;
  QToolButton* _refresh = nullptr;
  MyText* _selected = nullptr;
  QToolButton* _exportSelected = nullptr;
  QToolButton* _deleteSelected = nullptr;
  FabMenu* _fab = nullptr;
  QWidget* _page = nullptr;
  int _pageGap = 0;
};
