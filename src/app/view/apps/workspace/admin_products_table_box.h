#pragma once

#include <functional>

#include "controller/apps/workspace/product_list_controller.h"
#include "view/apps/catalogue_table_box.h"

// What the product rows' buttons and clicks do; the screen supplies them. `onOpenJournal` opens the
// product's journal (its id, name, model and article, no stock), for a row click while a workspace is
// connected.
struct AdminProductsTableActions {
  std::function<void(const Product&)> onEdit{};
  std::function<void(const Product&)> onToggleActive{};
  std::function<void(const Product&)> onSaveToFile{};
  std::function<void(const Product&)> onAnalogs{};
  std::function<void(const Product&)> onDelete{};
  std::function<void(const Product&)> onOpenJournal{};
};

// The product catalogue table: keyed by the product id; the active flag drawn as a badge; the
// analogs button and the row click (the product journal) only while a workspace is connected.
class AdminProductsTableBox : public CatalogueTableBox<Product, QString> {
  Q_OBJECT
 public:
  static inline const QString kTableId = QStringLiteral("admin_products_table_v1");

  AdminProductsTableBox(ProductListController* controller, AdminProductsTableActions actions,
                        QWidget* parent = nullptr);

  GenericTableRow rowFor(const Product& product) const override;

 protected:
  QString tableId() const override { return kTableId; }
  std::vector<GenericTableColumn> buildColumns() override;
  QString pageFailureKey() const override { return QStringLiteral("root.products_list.failed"); }
  std::optional<QString> keyFromText(const QString& text) const override;
  void setRowSelected(const GenericTableRow& row, bool checked) override;
  std::vector<PagedTableAction> actionsFor(const Product& product) override;
  void onRowActivated(const Product& product) override;

 private:
  AdminProductsTableActions _actions;
};
