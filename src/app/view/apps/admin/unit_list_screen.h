#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "controller/apps/admin/unit_list_controller.h"
#include "helpers/widgets/catalogue/unit_edit_dialog.h"

class AdminListScreenFrame;
class AdminUnitsTableBox;
class FabMenu;
class QToolButton;

// "/app/admin/unit_list": the global measurement units of the administrators: created by hand or
// imported from a JSON file, edited or copied, deleted and saved to JSON files, one or the selection
// at a time. The add button opens two entries, "from file" above "manual"; while a create runs it is
// disabled.
class UnitListScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("unit_list");

  explicit UnitListScreen(QWidget* parent = nullptr);
  ~UnitListScreen() override;

  UnitListController* controller() const { return _controller; }
  AdminListScreenFrame* frame() const { return _frame; }
  AdminUnitsTableBox* table() const { return _table; }
  FabMenu* fab() const { return _fab; }

 private:
  struct CreateInitials {
    std::optional<QString> name;
    std::optional<QString> baseName;
    std::optional<QString> baseFullName;
    std::optional<QString> precision;
    std::optional<QList<AdditionalUnitEntry>> additional;
  };

  void rebuildToolbar();
  void showCreateUnitDialog(CreateInitials initials);
  void showEditUnitDialog(const Unit& unit);
  void showDeleteUnitDialog(const Unit& unit);
  void showDeleteSelectedUnitsDialog();
  void saveUnitToFile(const Unit& unit);
  void saveSelectedUnitsToFile();
  void importFromFile();

  QPointer<UnitListController> _controller;
  AdminListScreenFrame* _frame = nullptr;
  AdminUnitsTableBox* _table = nullptr;
  FabMenu* _fab = nullptr;
  QToolButton* _saveSelected = nullptr;
  QToolButton* _deleteSelected = nullptr;
};
