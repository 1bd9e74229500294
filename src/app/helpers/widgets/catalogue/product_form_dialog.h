#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/org.h"
#include "domain/entities/unit.h"
#include "helpers/widgets/catalogue/org_edit_dialog.h"
#include "helpers/widgets/catalogue/org_search_dialog.h"
#include "helpers/widgets/catalogue/unit_edit_dialog.h"

class QWidget;

enum class ProductFormMode { create, edit };

struct ProductFormInitialData {
  QString initialName;
  QString initialFullName;
  QString initialModel;
  QString initialArticle;
  QString initialDescription;
  std::optional<Org> initialManufacturer;
  std::optional<Unit> initialUnit;
};

// What the form hands to its submit and copy callbacks: the five texts trimmed,
// the manufacturer (possibly a search hit the registry does not hold yet) and
// the unit. A unit with id 0 was defined or changed in the form; callers use
// its data, never its id.
struct ProductFormData {
  QString name;
  QString fullName;
  QString model;
  QString article;
  QString description;
  std::optional<Org> manufacturer;
  std::optional<Unit> unit;
};

// The manufacturer's operations. fetchOrgData and the four openers go unchanged
// to the organisation edit dialog.
struct ManufacturerCallbacks {
  OrgFetchByInnCallback fetchOrgData;
  // Saves the edited organisation; true when saved. Reports its own failures
  // and answers false.
  std::function<QCoro::Task<bool>(Org org)> updateOrg;
  OrgSearchFunction searchOrgs;
  OrgOpenContactsCallback openPhones;
  OrgOpenContactsCallback openEmails;
  OrgOpenSubRecordsCallback openBranches;
  OrgOpenSubRecordsCallback openBankAccounts;
  // The whole record of the manufacturer, read before its edit opens (a list keeps only the names of
  // the organisations its rows show); none, or the organisation answered as given: the form's own is
  // whole. Reports its own failures and answers nothing: the edit then does not open.
  std::function<QCoro::Task<std::optional<Org>>(Org org)> wholeRecord;
};

struct UnitCallbacks {
  // One page of units; `search` absent for no filter. Reports its own failures
  // and answers an empty page then.
  std::function<QCoro::Task<PaginatedUnits>(int page, int limit, std::optional<QString> search)> listUnits;
  // Saves the product's extended unit (edit mode only); true when saved.
  UnitSaveCallback saveUnits;
};

// True closes the form; false keeps it open with the input. Reports its own
// failures.
using ProductSubmitCallback = std::function<QCoro::Task<bool>(ProductFormData data)>;
using ProductCopyCallback = std::function<void(ProductFormData data)>;

struct ProductFormDialogOptions {
  ProductFormInitialData initialData;
  ProductCopyCallback onCopy;  // edit mode only; called after the form has closed
};

// Creates or edits one product: its texts, its manufacturer and its unit. In
// create mode the manufacturer is picked by an organisation search and the unit
// from a paged unit list (or defined here); in edit mode neither is replaced:
// the manufacturer's requisites can be edited and the unit only extended.
// Completes when the form has closed.
QCoro::Task<> showProductFormDialog(QWidget* parent, ManufacturerCallbacks manufacturerCallbacks,
                                    ProductFormMode mode, ProductSubmitCallback onSubmit,
                                    UnitCallbacks unitCallbacks, ProductFormDialogOptions options = {});
