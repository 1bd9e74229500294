#pragma once

// The substitutions of one supply-plan position: the products that may stand in for the planned
// product (its analogs) and the substitutions recorded against the position, with the forms that
// record, change and cancel one. The dialog calls no service itself: the caller hands it the
// operations, which fail with the service's error (the dialog shows it).

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/product.h"
#include "domain/entities/supply_plan.h"
#include "domain/entities/supply_plan_substitution.h"
#include "helpers/widgets/catalogue/product_search_dialog.h"
#include "helpers/widgets/stocks/stock_operation_dialogs.h"

class QWidget;

struct SupplyPlanSubstitutionsServices {
  std::function<QCoro::Task<QList<ProductAnalog>>(QString productId)> listAnalogs;
  // The substitutions of the position, cancelled ones included.
  std::function<QCoro::Task<PaginatedSubstitutions>(QString planId)> listSubstitutions;
  std::function<QCoro::Task<SupplyPlanSubstitution>(
      std::optional<QStringList> documentIds, QString planId, QString qtyPlanned, QString qtySubstitute,
      std::optional<QString> reason, QString substituteProductId)>
      createSubstitution;
  std::function<QCoro::Task<SupplyPlanSubstitution>(QString id)> cancelSubstitution;
  // Whether the member may record, change and cancel substitutions and add analogs; asked afresh at
  // every use.
  std::function<bool()> canWrite;
  // The neighbouring dialogs; a button whose opener is missing stays disabled.
  std::function<QCoro::Task<>(QWidget* parent, Product product, ProductPageLoader listProducts)> openAnalogs;
  std::function<QCoro::Task<>(QWidget* parent, QString entityType, QString entityId,
                              std::optional<QString> productModel, std::optional<QString> productArticle,
                              std::optional<QString> productName)>
      openDocuments;
  std::function<QCoro::Task<>(QWidget* parent, SupplyPlan plan)> openProductJournal;
  // The attach-documents control of the substitution form; without one the form offers no documents.
  OperationDocumentsAttach documents;
};

// One row of the list: a product that may stand in for the planned one.
struct SupplyPlanSubstitutionRow {
  QString productId;
  QString name;
  QString model;
  std::optional<QString> ratio;  // the analog link's ratio; absent for a row that is no analog
  std::optional<SupplyPlanSubstitutionView> active;

  QString titleText() const { return model.isEmpty() ? name : model; }
  Product toProduct() const;
};

// The rows: one per analog product (an analog linked both ways once), each with its first active
// substitution, then one per product of an active substitution that is no analog.
QList<SupplyPlanSubstitutionRow> supplyPlanSubstitutionRows(
    const QList<ProductAnalog>& analogs, const QList<SupplyPlanSubstitutionView>& substitutions);

// Local time as "yyyy-MM-dd HH:mm"; "-" when absent.
QString substitutionTimeText(const std::optional<MicroDateTime>& time);

// Shows the dialog over the parent and completes when it has closed.
QCoro::Task<> showSupplyPlanSubstitutionsDialog(QWidget* parent, SupplyPlan plan,
                                                ProductPageLoader listProducts,
                                                SupplyPlanSubstitutionsServices services);
