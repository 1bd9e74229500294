#pragma once

// The registry operations that both the organisation list and the product list (for the
// manufacturer) offer their dialogs, with the same checks and messages.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "domain/entities/org.h"

class MyController;
class OrgsUseCases;

namespace org_registry {
struct ContactChange;
}

// The sub-record operations of an organisation that the organisation dialogs receive as callbacks,
// answered by the registry. The lists and the bank-account and branch changes forward and let
// failures reach the dialog; an e-mail or phone change answers true, or shows its failure under
// "root.update_org.failed" and answers false. A controller that serves other organisations (or keeps
// rows in step) overrides them.
class OrgRegistryRecords {
 public:
  OrgRegistryRecords(MyController* owner, std::shared_ptr<OrgsUseCases> useCases);
  virtual ~OrgRegistryRecords();

  virtual QCoro::Task<PaginatedBankAccounts> listBankAccounts(QString inn, std::optional<qint64> limit,
                                                              std::optional<qint64> page,
                                                              std::optional<QString> search);
  virtual QCoro::Task<QString> createBankAccount(OrgBankAccount bankAccount, QString inn);
  virtual QCoro::Task<QString> updateBankAccount(OrgBankAccount bankAccount, QString inn);
  virtual QCoro::Task<QString> deleteBankAccount(QString inn, QString settlementAccount);
  virtual QCoro::Task<PaginatedBranches> listBranches(QString inn, std::optional<qint64> limit,
                                                      std::optional<qint64> page,
                                                      std::optional<QString> search);
  virtual QCoro::Task<QString> createBranch(OrgBranch branch, QString inn);
  virtual QCoro::Task<QString> updateBranch(OrgBranch branch, QString inn);
  virtual QCoro::Task<QString> deleteBranch(QString inn, QString kpp);
  virtual QCoro::Task<QStringList> getEmails(QString inn);
  virtual QCoro::Task<QStringList> getPhones(QString inn);
  QCoro::Task<bool> createEmail(QString email, QString inn);
  QCoro::Task<bool> updateEmail(QString inn, QString newEmail, QString oldEmail);
  QCoro::Task<bool> deleteEmail(QString email, QString inn);
  QCoro::Task<bool> createPhone(QString inn, QString phone);
  QCoro::Task<bool> updatePhone(QString inn, QString newPhone, QString oldPhone);
  QCoro::Task<bool> deletePhone(QString inn, QString phone);

 protected:
  // Every e-mail and phone change goes through here.
  virtual QCoro::Task<bool> changeContact(QString inn, org_registry::ContactChange change);

  std::shared_ptr<OrgsUseCases> _orgsUseCases;

 private:
  MyController* _owner;
};

namespace org_registry {

// A change of an organisation's e-mail or phone list.
struct ContactChange {
  enum class Field { emails, phones };
  enum class Kind { add, replace, remove };
  Field field = Field::emails;
  Kind kind = Kind::add;
  QString value{};     // the entry added or removed, or the new entry
  QString oldValue{};  // the entry replaced

  // The list after the change: add appends; replace changes the first entry equal to the old one
  // (nothing when there is none); remove drops the first entry equal to the value.
  QStringList appliedTo(QStringList list) const;
};

// The registry search of the create and manufacturer dialogs: the trimmed query among active
// organisations; nothing is asked for a blank query. A failure is shown under "root.fetch_org.failed"
// and gives an empty list.
QCoro::Task<QList<Org>> searchActive(MyController& owner, std::shared_ptr<OrgsUseCases> useCases,
                                     QString query);

// The organisation refreshed from the outside source and read back; nothing for a blank INN. A failure
// is shown under "root.fetch_org.failed" and gives nothing.
QCoro::Task<std::optional<Org>> fetchRefreshed(MyController& owner, std::shared_ptr<OrgsUseCases> useCases,
                                               QString inn);

// The organisation with INN, OGRN and full name trimmed, or nothing when any of them is blank (then
// "admin_org_inn_required" is shown).
std::optional<Org> checkedForUpdate(const Org& org);

// Sends the change to the registry.
QCoro::Task<> sendContactChange(MyController& owner, std::shared_ptr<OrgsUseCases> useCases, QString inn,
                                ContactChange change);

}  // namespace org_registry
