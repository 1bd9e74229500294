/*
 * Makes changed copies of registry organisations and converts workspace copies to the registry's
 * shape. Both return new values and leave the source as it was.
 */
#include "domain/entities/org.h"

namespace {
// Keeps an absent list absent and an empty one empty, so the two states stay distinct after
// conversion.
template <typename From, typename Convert>
auto convertList(const std::optional<QList<From>>& list, Convert convert)
    -> std::optional<QList<decltype(convert(std::declval<const From&>()))>> {
  if (!list) return std::nullopt;
  QList<decltype(convert(std::declval<const From&>()))> converted;
  converted.reserve(list->size());
  for (const From& item : *list) converted.append(convert(item));
  return converted;
}
}  // namespace

Org Org::copyWith(const Changes& changes) const {
  Org copy = *this;
  if (changes.inn) copy.inn = *changes.inn;
  if (changes.ogrn) copy.ogrn = *changes.ogrn;
  if (changes.fullName) copy.fullName = *changes.fullName;
  // The optional itself is assigned here, so a given empty list replaces the current one with an
  // empty list.
  if (changes.phones) copy.phones = changes.phones;
  if (changes.emails) copy.emails = changes.emails;
  return copy;
}

// The initialisers must follow the declaration order of Org. A field added to both types has to be
// added here too, or the result silently carries its default value.
Org WsOrg::toOrg() const {
  return {
      .inn = inn,
      .ogrn = ogrn,
      .kpp = kpp,
      .fullName = fullName,
      .shortName = shortName,
      .managementFullName = managementFullName,
      .managementShortName = managementShortName,
      .managementPost = managementPost,
      .registrationDate = registrationDate,
      .ogrnDate = ogrnDate,
      .addressFull = addressFull,
      .actualAddress = actualAddress,
      .okved = okved,
      .okvedType = okvedType,
      .okpo = okpo,
      .okato = okato,
      .oktmo = oktmo,
      .okogu = okogu,
      .okfs = okfs,
      .branchCount = branchCount,
      .branches = convertList(branches, [](const WsOrgBranch& b) { return b.toOrgBranch(); }),
      .bankAccounts =
          convertList(bankAccounts, [](const WsOrgBankAccount& a) { return a.toOrgBankAccount(); }),
      .phones = phones,
      .emails = emails,
      .source = std::nullopt,
      .createdAt = createdAt,
      .updatedAt = updatedAt,
  };
}
