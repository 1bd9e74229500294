#pragma once

#include "controller/apps/admin/org_list_controller.h"

class WsOrgsUseCases;

// The organisations of the connected workspace, shown and edited through the registry list's surface:
// every workspace organisation is turned into the registry's shape as it arrives. Organisations are
// added by copying them from the registry (a company found in the outside source is stored there
// first); they are not refreshed from the outside source.
class WsOrgListController : public OrgListController {
  Q_OBJECT
 public:
  explicit WsOrgListController(QObject* parent = nullptr);
  ~WsOrgListController() override;

  QCoro::Task<QList<Org>> searchOrgsForAdd(QString query) override;
  // Workspace organisations are not refreshed from the outside source: false, nothing sent.
  QCoro::Task<bool> refreshOrg(Org org) override;
  QCoro::Task<bool> updateOrg(Org org) override;
  QCoro::Task<> deleteSelectedOrgs() override;
  QCoro::Task<std::optional<Org>> fetchOrgData(QString inn) override;
  // Reads one workspace organisation and puts it in place of its loaded rows; on failure the loaded
  // row (or nothing), silently.
  QCoro::Task<std::optional<Org>> fetchOrgByInn(QString inn);

  QCoro::Task<PaginatedBankAccounts> listBankAccounts(QString inn, std::optional<qint64> limit,
                                                      std::optional<qint64> page,
                                                      std::optional<QString> search) override;
  QCoro::Task<QString> createBankAccount(OrgBankAccount bankAccount, QString inn) override;
  QCoro::Task<QString> updateBankAccount(OrgBankAccount bankAccount, QString inn) override;
  QCoro::Task<QString> deleteBankAccount(QString inn, QString settlementAccount) override;
  QCoro::Task<PaginatedBranches> listBranches(QString inn, std::optional<qint64> limit,
                                              std::optional<qint64> page,
                                              std::optional<QString> search) override;
  QCoro::Task<QString> createBranch(OrgBranch branch, QString inn) override;
  QCoro::Task<QString> updateBranch(OrgBranch branch, QString inn) override;
  QCoro::Task<QString> deleteBranch(QString inn, QString kpp) override;
  QCoro::Task<QStringList> getEmails(QString inn) override;
  QCoro::Task<QStringList> getPhones(QString inn) override;

 protected:
  QCoro::Task<Page> requestPage(qint64 page, std::optional<QString> search) override;
  // Select-all walks the workspace's pages: the service names no keys of its own.
  bool hasAllKeysRequest() const override { return false; }
  QCoro::Task<QList<QString>> requestAllKeys() override;
  // A hit of the outside source is stored in the registry first: only a registry organisation can be
  // copied into the workspace.
  QCoro::Task<bool> addOrg(Org org) override;
  QCoro::Task<QString> sendDelete(QString inn) override;
  QCoro::Task<> sendContactChange(QString inn, org_registry::ContactChange change) override;
  QCoro::Task<> afterContactChange(QString inn, org_registry::ContactChange change) override;
  QCoro::Task<> readRowBack(QString inn) override;

 private:
  std::shared_ptr<WsOrgsUseCases> _wsOrgsUseCases;
  std::shared_ptr<OrgsUseCases> _globalOrgsUseCases;
};
