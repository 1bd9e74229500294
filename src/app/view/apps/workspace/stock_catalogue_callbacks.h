#pragma once

// The catalogue callbacks that the stock screens hand to their product dialogs, bound to a screen
// controller that offers the catalogue operations (searchOrgs, fetchOrgData, updateOrg, the phones,
// e-mails, branches and bank accounts of an organisation, listUnits, listProducts, createProduct and
// getProduct). Every callback holds the controller weakly: once it is gone, a callback answers an
// empty result and calls nothing.

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "helpers/widgets/catalogue/org_contacts_dialog.h"
#include "helpers/widgets/catalogue/org_search_dialog.h"
#include "helpers/widgets/catalogue/org_sub_records_dialog.h"
#include "helpers/widgets/catalogue/product_form_dialog.h"
#include "helpers/widgets/catalogue/product_search_dialog.h"

namespace stock_catalogue {

template <typename T>
QCoro::Task<T> ready(T value) {
  co_return value;
}
inline QCoro::Task<> done() {
  co_return;
}

template <class C>
OrgSearchFunction orgSearch(C* controller) {
  const QPointer<C> c(controller);
  return [c](const QString& query) { return c ? c->searchOrgs(query) : ready(QList<Org>()); };
}

template <class C>
ProductPageLoader productLoader(C* controller) {
  const QPointer<C> c(controller);
  return [c](int page, int limit, std::optional<QString> search) {
    return c ? c->listProducts(page, limit, std::move(search)) : ready(PaginatedProducts{});
  };
}

template <class C>
QCoro::Task<std::optional<QStringList>> openContacts(QPointer<C> c, QWidget* context, Org org, bool phones) {
  if (!c) co_return std::nullopt;
  OrgContactCreateCallback create = [c, phones](QString inn, QString value) {
    if (!c) return ready(false);
    return phones ? c->createPhone(inn, value) : c->createEmail(inn, value);
  };
  OrgContactDeleteCallback remove = [c, phones](QString inn, QString value) {
    if (!c) return ready(false);
    return phones ? c->deletePhone(inn, value) : c->deleteEmail(inn, value);
  };
  OrgContactGetCallback get = [c, phones](QString inn) {
    if (!c) return ready(QStringList());
    return phones ? c->getPhones(inn) : c->getEmails(inn);
  };
  OrgContactUpdateCallback change = [c, phones](QString inn, QString oldValue, QString newValue) {
    if (!c) return ready(false);
    return phones ? c->updatePhone(inn, oldValue, newValue) : c->updateEmail(inn, oldValue, newValue);
  };
  auto shown = phones ? showOrgPhonesDialog(context, create, remove, get, change, std::move(org))
                      : showOrgEmailsDialog(context, create, remove, get, change, std::move(org));
  const QStringList list = co_await std::move(shown);
  co_return list;
}

template <class C>
QCoro::Task<> openBranches(QPointer<C> c, QWidget* context, QString inn, qint64 count) {
  if (!c) co_return;
  OrgBranchWriteCallback create = [c](QString i, OrgBranch b) { return c ? c->createBranch(i, b) : done(); };
  OrgBranchDeleteCallback remove = [c](QString i, QString kpp) {
    return c ? c->deleteBranch(i, kpp) : done();
  };
  OrgBranchListCallback list = [c](QString i, int page, int limit, std::optional<QString> search) {
    return c ? c->listBranches(i, page, limit, search) : ready(PaginatedBranches{});
  };
  OrgBranchWriteCallback change = [c](QString i, OrgBranch b) { return c ? c->updateBranch(i, b) : done(); };
  auto shown = showOrgBranchesDialog(context, std::move(inn), count, create, remove, list, change);
  co_await std::move(shown);
}

template <class C>
QCoro::Task<> openBankAccounts(QPointer<C> c, QWidget* context, QString inn, qint64 count) {
  if (!c) co_return;
  OrgBankAccountWriteCallback create = [c](QString i, OrgBankAccount a) {
    return c ? c->createBankAccount(i, a) : done();
  };
  OrgBankAccountDeleteCallback remove = [c](QString i, QString account) {
    return c ? c->deleteBankAccount(i, account) : done();
  };
  OrgBankAccountListCallback list = [c](QString i, int page, int limit, std::optional<QString> search) {
    return c ? c->listBankAccounts(i, page, limit, search) : ready(PaginatedBankAccounts{});
  };
  OrgBankAccountWriteCallback change = [c](QString i, OrgBankAccount a) {
    return c ? c->updateBankAccount(i, a) : done();
  };
  auto shown = showOrgBankAccountsDialog(context, std::move(inn), count, create, remove, list, change);
  co_await std::move(shown);
}

// The product form's manufacturer operations, in the form's order.
template <class C>
ManufacturerCallbacks manufacturerCallbacks(C* controller) {
  const QPointer<C> c(controller);
  ManufacturerCallbacks callbacks;
  callbacks.fetchOrgData = [c](QString inn) {
    return c ? c->fetchOrgData(std::move(inn)) : ready(std::optional<Org>());
  };
  callbacks.updateOrg = [c](Org org) { return c ? c->updateOrg(std::move(org)) : ready(false); };
  callbacks.searchOrgs = orgSearch(controller);
  callbacks.openPhones = [c](QWidget* context, Org org) {
    return openContacts(c, context, std::move(org), true);
  };
  callbacks.openEmails = [c](QWidget* context, Org org) {
    return openContacts(c, context, std::move(org), false);
  };
  callbacks.openBranches = [c](QWidget* context, QString inn, qint64 count) {
    return openBranches(c, context, std::move(inn), count);
  };
  callbacks.openBankAccounts = [c](QWidget* context, QString inn, qint64 count) {
    return openBankAccounts(c, context, std::move(inn), count);
  };
  return callbacks;
}

// The product's units: the global units to choose from; a unit defined in the form is not saved on
// its own (it goes with the product), so saving it reports success at once.
template <class C>
UnitCallbacks productUnitCallbacks(C* controller) {
  const QPointer<C> c(controller);
  UnitCallbacks units;
  units.listUnits = [c](int page, int limit, std::optional<QString> search) {
    return c ? c->listUnits(page, limit, std::move(search)) : ready(PaginatedUnits{});
  };
  units.saveUnits = [](QWidget*, QString, UnitData) { return ready(true); };
  return units;
}

// The units a new product is sent with: the chosen unit's, or a nameless base unit of factor 1 with
// precision 3.
inline UnitData productFormUnits(const ProductFormData& data) {
  if (data.unit) return data.unit->units;
  UnitData units;
  units.base = UnitItem{.name = QString(), .fullName = QString(), .toBase = QStringLiteral("1")};
  units.precision = 3;
  return units;
}

template <class C>
QCoro::Task<bool> submitNewProduct(QPointer<C> c, std::shared_ptr<std::optional<QString>> createdId,
                                   ProductFormData data) {
  if (!c) co_return false;
  auto create = c->createProduct(data.article, data.description, data.fullName, data.manufacturer, data.model,
                                 data.name, productFormUnits(data));
  *createdId = co_await std::move(create);
  co_return createdId->has_value();
}

// A product created from a dialog: the product form in create mode over `over`; once it has closed,
// the new product as read back, or nothing when none was made or the read failed.
template <class C>
QCoro::Task<std::optional<Product>> createProductAndReturn(QPointer<C> c, QWidget* over) {
  if (!c) co_return std::nullopt;
  auto createdId = std::make_shared<std::optional<QString>>();
  ProductSubmitCallback submit = [c, createdId](ProductFormData data) {
    return submitNewProduct(c, createdId, std::move(data));
  };
  auto form = showProductFormDialog(over, manufacturerCallbacks(c.data()), ProductFormMode::create, submit,
                                    productUnitCallbacks(c.data()));
  co_await std::move(form);
  if (!c || !*createdId) co_return std::nullopt;
  auto read = c->getProduct(**createdId);
  const std::optional<Product> product = co_await std::move(read);
  co_return product;
}

}  // namespace stock_catalogue
