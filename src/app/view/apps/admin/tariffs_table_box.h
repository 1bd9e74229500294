#pragma once

#include <functional>

#include "controller/apps/admin/tariff_list_controller.h"
#include "view/apps/catalogue_table_box.h"

// What the plan rows' buttons and clicks do; the screen supplies them.
struct TariffsTableActions {
  std::function<void(const BillingPlan&)> onEdit{};
  std::function<void(const BillingPlan&)> onActivate{};
  std::function<void(const BillingPlan&)> onDeactivate{};
  std::function<void(const BillingPlan&)> onDelete{};
};

// The tariff plans table: keyed by the plan id; a click on a data cell edits the plan. The search
// goes to the service exactly as typed.
class TariffsTableBox : public CatalogueTableBox<BillingPlan, QString> {
  Q_OBJECT
 public:
  static inline const QString kTableId = QStringLiteral("tariff_list_table_v1");

  TariffsTableBox(TariffListController* controller, TariffsTableActions actions, QWidget* parent = nullptr);

  GenericTableRow rowFor(const BillingPlan& plan) const override;
  // The period in days; "-" when absent or below 1.
  static QString periodText(const std::optional<qint64>& days);

 protected:
  QString tableId() const override { return kTableId; }
  std::vector<GenericTableColumn> buildColumns() override;
  QString pageFailureKey() const override { return QStringLiteral("root.tariff_list.failed"); }
  QString searchTextOf(const QString& typed) const override { return typed; }
  std::optional<QString> keyFromText(const QString& text) const override;
  QString clickKey(const GenericTableRow& row) const override;
  void setRowSelected(const GenericTableRow& row, bool checked) override;
  void selectAllShown() override;
  std::vector<PagedTableAction> actionsFor(const BillingPlan& plan) override;
  void onRowActivated(const BillingPlan& plan) override;

 private:
  QPointer<TariffListController> _tariffs;
  TariffsTableActions _actions;
};
