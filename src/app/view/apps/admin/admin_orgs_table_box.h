#pragma once

#include <functional>

#include "controller/apps/admin/org_list_controller.h"
#include "view/apps/catalogue_table_box.h"

// What the organisation rows' buttons and clicks do; the screen supplies them.
struct AdminOrgsTableActions {
  std::function<void(const Org&)> onEdit{};
  std::function<void(const Org&)> onRefresh{};
  std::function<void(const Org&)> onDelete{};
};

// The organisations table of the registry and of a workspace's organisations (the controller handed
// in decides which): keyed by INN; a click on a row edits the organisation.
class AdminOrgsTableBox : public CatalogueTableBox<Org, QString> {
  Q_OBJECT
 public:
  static inline const QString kTableId = QStringLiteral("admin_orgs_table_v4");

  AdminOrgsTableBox(OrgListController* controller, AdminOrgsTableActions actions, QWidget* parent = nullptr);

  // One grid row of an organisation.
  GenericTableRow rowFor(const Org& org) const override;
  // A stored date as its ISO text up to the "T", without conversion to local time; "-" when absent.
  static QString storedDate(const std::optional<MicroDateTime>& value);

 protected:
  QString tableId() const override { return kTableId; }
  std::vector<GenericTableColumn> buildColumns() override;
  QString pageFailureKey() const override { return QStringLiteral("root.orgs_list.failed"); }
  std::optional<QString> keyFromText(const QString& text) const override;
  void setRowSelected(const GenericTableRow& row, bool checked) override;
  std::vector<PagedTableAction> actionsFor(const Org& org) override;
  void onRowActivated(const Org& org) override;

 private:
  AdminOrgsTableActions _actions;
};
