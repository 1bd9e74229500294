#pragma once

#include <memory>

#include "controller/apps/admin/org_registry_actions.h"
#include "controller/paged_list_controller.h"
#include "domain/entities/org.h"

class OrgsUseCases;

// The organisation registry list: pages of the registry, search, the selection, and every registry
// operation of the organisations screen, including the sub-record operations that the organisation
// dialogs receive as callbacks. Keyed by INN. WsOrgListController serves a workspace's organisations
// through the same surface.
class OrgListController : public PagedListController<Org, QString>, public OrgRegistryRecords {
  Q_OBJECT
 public:
  static inline const QString kCreateMark = QStringLiteral("__create_org__");

  explicit OrgListController(QObject* parent = nullptr);
  ~OrgListController() override;

  QString keyOf(const Org& org) const override { return org.inn; }

  const QList<Org>& orgs() const { return loadedItems(); }
  const QList<Org>& filteredOrgs() const { return shownItems(); }
  bool isCreateOrgSubmitting() const { return busyIds.contains(kCreateMark); }

  virtual QCoro::Task<> loadOrgs() { return loadItems(); }
  void setOrgSelected(const QString& inn, bool selected) { setSelected(inn, selected); }
  void beginOrgBusy(const QString& id) { beginBusy(id); }
  void endOrgBusy(const QString& id) { endBusy(id); }

  // Each answers true on success; a failure is shown and answers false.
  QCoro::Task<bool> createOrg(Org org);
  virtual QCoro::Task<QList<Org>> searchOrgsForAdd(QString query);
  virtual QCoro::Task<bool> refreshOrg(Org org);
  QCoro::Task<> refreshSelectedOrgs();
  virtual QCoro::Task<bool> updateOrg(Org org);
  QCoro::Task<bool> deleteOrg(Org org);
  virtual QCoro::Task<> deleteSelectedOrgs();
  // The organisation refreshed from the outside source; nothing when the INN is blank or on failure.
  virtual QCoro::Task<std::optional<Org>> fetchOrgData(QString inn);

  // A branch or bank account added or removed also changes its organisation's row (the branch count
  // the service keeps, the accounts the edit dialog hands on): the row is read back after the change.
  QCoro::Task<QString> createBankAccount(OrgBankAccount bankAccount, QString inn) override;
  QCoro::Task<QString> deleteBankAccount(QString inn, QString settlementAccount) override;
  QCoro::Task<QString> createBranch(OrgBranch branch, QString inn) override;
  QCoro::Task<QString> deleteBranch(QString inn, QString kpp) override;

 protected:
  QCoro::Task<Page> requestPage(qint64 page, std::optional<QString> search) override;
  QCoro::Task<QList<QString>> requestAllKeys() override;

  // Adds the picked organisation (its INN trimmed, not blank): from the outside source here, a copy of
  // the registry's in the subclass.
  virtual QCoro::Task<bool> addOrg(Org org);
  // Deletes one organisation on the service.
  virtual QCoro::Task<QString> sendDelete(QString inn);
  // Sends a contact change of the organisation; the registry here, the workspace in the subclass.
  virtual QCoro::Task<> sendContactChange(QString inn, org_registry::ContactChange change);
  // Keeps the loaded row in step after a sent change; the subclass reads the row back instead.
  virtual QCoro::Task<> afterContactChange(QString inn, org_registry::ContactChange change);
  // The busy bracket of a contact change: true when sent, false when it failed (shown under
  // "root.update_org.failed").
  QCoro::Task<bool> changeContact(QString inn, org_registry::ContactChange change) override;
  // Replaces the contact lists of every loaded row with the INN by the given ones (each kept when not
  // given) and asks the table to re-sync; nothing when no row with the INN is loaded.
  void _patchOrgContacts(const QString& inn, std::optional<QStringList> emails,
                         std::optional<QStringList> phones);
  // Awaits a change of the organisation's sub-records (its failure reaches the caller), then reads the
  // organisation's row back; the change's answer.
  QCoro::Task<QString> thenReadRowBack(QString inn, QCoro::Task<QString> change);
  // Puts the organisation as the service now holds it in place of its loaded rows; a failure keeps them.
  virtual QCoro::Task<> readRowBack(QString inn);
};
