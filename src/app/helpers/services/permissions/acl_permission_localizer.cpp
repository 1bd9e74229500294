/*
 * Resolves permission bits to display texts for two separate permission sets, system and
 * workspace, each backed by its own process-wide PermissionDefinitions. A resolver asks for the
 * bit's text in the current UI language and then falls back to a role name. When both are empty,
 * the system resolvers throw, while the workspace ones return the bit number. ensureLoaded should
 * complete first: before it, no texts are found and only the fallbacks remain.
 */
#include "helpers/services/permissions/acl_permission_localizer.h"

#include <stdexcept>

#include "helpers/services/permissions/permission_definitions.h"
#include "utils/acl_role_bits.h"
#include "utils/ws_acl_role_bits.h"

namespace {
// Built at the first call and then shared, so what ensureLoaded reads is what the system resolvers
// look up.
PermissionDefinitions& systemTexts() {
  static PermissionDefinitions definitions(AclPermissionLocalizer::assetPath);
  return definitions;
}

PermissionDefinitions& workspaceTexts() {
  static PermissionDefinitions definitions(WsPermissionLocalizer::assetPath);
  return definitions;
}

// The first of the candidates that is not empty.
std::optional<QString> firstText(std::initializer_list<QString> candidates) {
  for (const QString& candidate : candidates) {
    if (!candidate.isEmpty()) return candidate;
  }
  return std::nullopt;
}

// An absent text becomes an empty string, which firstText skips. A text with a description but no
// name ends up the same way here.
QString nameOf(const std::optional<PermissionText>& text) {
  return text ? text->name : QString();
}
QString descriptionOf(const std::optional<PermissionText>& text) {
  return text ? text->description : QString();
}

// The first role with the bit decides, even if its name is blank; an empty result means no usable
// name.
QString roleNameWithBit(const QList<AclRole>& roles, qint64 bit) {
  for (const AclRole& role : roles) {
    if (role.bit == bit) return role.name.trimmed();
  }
  return QString();
}

std::optional<PermissionText> systemText(qint64 bit) {
  return systemTexts().bitText(bit, currentPermissionLanguage());
}
std::optional<PermissionText> workspaceText(qint64 bit) {
  return workspaceTexts().bitText(bit, currentPermissionLanguage());
}

// Never returns, which is why the system resolvers can end with this call instead of a return
// statement.
[[noreturn]] void missing(const char* what, qint64 bit) {
  throw std::logic_error(std::string(what) + std::to_string(bit));
}
}  // namespace

QCoro::Task<> AclPermissionLocalizer::ensureLoaded() {
  // Strict, because these resolvers have no bit number to fall back on.
  co_await systemTexts().ensureLoaded(/*strict=*/true);
}
bool AclPermissionLocalizer::isLoaded() {
  return systemTexts().isLoaded();
}

QString AclPermissionLocalizer::resolveRoleName(const AclRole& role) {
  if (auto text = firstText({nameOf(systemText(role.bit)), role.name.trimmed()})) return *text;
  missing("ACL localization is missing for bit ", role.bit);
}

// The fallback is the role's name, not the name text from the file.
QString AclPermissionLocalizer::resolveRoleDescription(const AclRole& role) {
  if (auto text = firstText({descriptionOf(systemText(role.bit)), role.name.trimmed()})) return *text;
  missing("ACL description is missing for bit ", role.bit);
}

// With only a bit at hand, the fallback name is searched in the system role list.
QString AclPermissionLocalizer::resolveBitName(qint64 bit) {
  const QList<AclRole>& roles = AclRoleBits::roles();
  if (auto text = firstText({nameOf(systemText(bit)), roleNameWithBit(roles, bit)})) return *text;
  missing("ACL localization is missing for bit ", bit);
}

QString AclPermissionLocalizer::resolveBitDescription(qint64 bit) {
  const QList<AclRole>& roles = AclRoleBits::roles();
  if (auto text = firstText({descriptionOf(systemText(bit)), roleNameWithBit(roles, bit)})) return *text;
  missing("ACL description is missing for bit ", bit);
}

void AclPermissionLocalizer::resetForTesting() {
  systemTexts().resetForTesting();
}

QCoro::Task<> WsPermissionLocalizer::ensureLoaded() {
  // Not strict: an incomplete file is accepted, since each gap has a fallback.
  co_await workspaceTexts().ensureLoaded();
}
bool WsPermissionLocalizer::isLoaded() {
  return workspaceTexts().isLoaded();
}

// For bit 7 with no text and a blank role name, the result is "7".
QString WsPermissionLocalizer::resolveRoleName(const AclRole& role) {
  return firstText({nameOf(workspaceText(role.bit)), role.name.trimmed()})
      .value_or(QString::number(role.bit));
}

QString WsPermissionLocalizer::resolveRoleDescription(const AclRole& role) {
  return firstText({descriptionOf(workspaceText(role.bit)), role.name.trimmed()})
      .value_or(QString::number(role.bit));
}

QString WsPermissionLocalizer::resolveBitName(qint64 bit) {
  const QList<AclRole>& roles = WsAclRoleBits::roles();
  return firstText({nameOf(workspaceText(bit)), roleNameWithBit(roles, bit)}).value_or(QString::number(bit));
}

void WsPermissionLocalizer::resetForTesting() {
  workspaceTexts().resetForTesting();
}
