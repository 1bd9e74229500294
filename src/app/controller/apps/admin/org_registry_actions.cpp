#include "controller/apps/admin/org_registry_actions.h"

#include "controller/paged_list_controller.h"
#include "domain/usecases/orgs_use_cases.h"

namespace org_registry {

QStringList ContactChange::appliedTo(QStringList list) const {
  switch (kind) {
    case Kind::add:
      list.append(value);
      break;
    case Kind::replace:
      if (const qsizetype at = list.indexOf(oldValue); at >= 0) list[at] = value;
      break;
    case Kind::remove:
      list.removeOne(value);
      break;
  }
  return list;
}

QCoro::Task<QList<Org>> searchActive(MyController& owner, std::shared_ptr<OrgsUseCases> useCases,
                                     QString query) {
  const QString text = query.trimmed();
  if (text.isEmpty()) co_return QList<Org>{};
  QList<Org> found;
  try {
    auto request = useCases->searchOrgs(text, {QStringLiteral("ACTIVE")});
    found = (co_await owner.guard(std::move(request))).items;
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), QStringLiteral("root.fetch_org.failed"));
  }
  co_return found;
}

QCoro::Task<std::optional<Org>> fetchRefreshed(MyController& owner, std::shared_ptr<OrgsUseCases> useCases,
                                               QString inn) {
  const QString trimmed = inn.trimmed();
  if (trimmed.isEmpty()) co_return std::nullopt;
  std::optional<Org> result;
  try {
    auto refresh = useCases->fetchUpdate(trimmed);
    co_await owner.guard(std::move(refresh));
    auto read = useCases->getOrg(trimmed);
    result = co_await owner.guard(std::move(read));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), QStringLiteral("root.fetch_org.failed"));
  }
  co_return result;
}

std::optional<Org> checkedForUpdate(const Org& org) {
  const QString inn = org.inn.trimmed();
  const QString ogrn = org.ogrn.trimmed();
  const QString fullName = org.fullName.trimmed();
  if (inn.isEmpty() || ogrn.isEmpty() || fullName.isEmpty()) {
    list_messages::showErrorText(tr_(QStringLiteral("admin_org_inn_required")));
    return std::nullopt;
  }
  return org.copyWith({.fullName = fullName, .inn = inn, .ogrn = ogrn});
}

QCoro::Task<> sendContactChange(MyController& owner, std::shared_ptr<OrgsUseCases> useCases, QString inn,
                                ContactChange change) {
  using Field = ContactChange::Field;
  using Kind = ContactChange::Kind;
  const bool emails = change.field == Field::emails;
  QCoro::Task<QString> request = [&]() -> QCoro::Task<QString> {
    switch (change.kind) {
      case Kind::add:
        return emails ? useCases->createEmail(change.value, inn) : useCases->createPhone(inn, change.value);
      case Kind::replace:
        return emails ? useCases->updateEmail(inn, change.value, change.oldValue)
                      : useCases->updatePhone(inn, change.value, change.oldValue);
      case Kind::remove:
        break;
    }
    return emails ? useCases->deleteEmail(change.value, inn) : useCases->deletePhone(inn, change.value);
  }();
  co_await owner.guard(std::move(request));
}

}  // namespace org_registry
