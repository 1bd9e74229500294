/*
 * Turns the raw codes of broadcasts into display texts and matches broadcasts against a typed
 * query. A code is looked up in its function's fixed list, and only a listed one becomes a
 * translation key; another is shown as it came. The audience text joined here from labels and raw
 * values suits the search as its extra text. Labels are translated anew on each call.
 */
#include "helpers/utils/broadcast_labels.h"

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"

namespace {

const QString kDash = QStringLiteral("—");

// The translated label of a known value (prefix + value), or nothing for an unknown one.
std::optional<QString> knownLabel(const QString& value, const QStringList& known, const QString& prefix) {
  // The test comes before the key is built, so an unknown value never reaches the translator;
  // "sent" with the status prefix asks for "admin_broadcast_status_sent".
  if (!known.contains(value)) return std::nullopt;
  return tr_(prefix + value);
}

}  // namespace

QString broadcastStatusLabel(const QString& status) {
  static const QStringList kKnown{QStringLiteral("pending"), QStringLiteral("sent"),
                                  QStringLiteral("canceled")};
  // An empty status is not in the list and would come back from value_or as an empty label, so the
  // dash is chosen first.
  if (status.isEmpty()) return kDash;
  return knownLabel(status, kKnown, QStringLiteral("admin_broadcast_status_")).value_or(status);
}

QString broadcastTargetLabel(const QString& target) {
  static const QStringList kKnown{QStringLiteral("ids"), QStringLiteral("roots"), QStringLiteral("admins"),
                                  QStringLiteral("users"), QStringLiteral("all")};
  if (target.isEmpty()) return kDash;
  return knownLabel(target, kKnown, QStringLiteral("admin_broadcast_target_")).value_or(target);
}

QString broadcastPlatformLabel(const QString& platform) {
  static const QStringList kKnown{QStringLiteral("web"),     QStringLiteral("android"),
                                  QStringLiteral("ios"),     QStringLiteral("linux"),
                                  QStringLiteral("windows"), QStringLiteral("macos")};
  return knownLabel(platform, kKnown, QStringLiteral("admin_broadcast_platform_")).value_or(platform);
}

QString broadcastPlatformsLabel(const QStringList& platforms) {
  const QStringList known = sanitizeBroadcastPlatforms(platforms);
  if (known.isEmpty()) return tr_(QStringLiteral("admin_broadcast_platforms_all"));
  QStringList labels;
  for (const QString& platform : known) labels.append(broadcastPlatformLabel(platform));
  return labels.join(QStringLiteral(", "));
}

QString broadcastVersionLabel(const QString& version) {
  const QString trimmed = version.trimmed();
  return trimmed.isEmpty() ? kDash : trimmed;
}

QString broadcastPushStatusLabel(const QString& status) {
  static const QStringList kKnown{QStringLiteral("none"), QStringLiteral("pending"), QStringLiteral("sent"),
                                  QStringLiteral("skipped"), QStringLiteral("failed")};
  // Only the blank test trims: " sent " is neither blank nor in the list, so it is shown with its
  // spaces.
  if (status.trimmed().isEmpty()) return tr_(QStringLiteral("admin_inbox_push_unknown"));
  return knownLabel(status, kKnown, QStringLiteral("admin_inbox_push_")).value_or(status);
}

QString broadcastAudienceExtra(const QString& base, const QStringList& platforms, const QString& version) {
  QStringList parts{base, broadcastPlatformsLabel(platforms)};
  // The raw codes stand beside their labels so that a search finds a platform by either.
  parts.append(platforms);
  parts.append(version);
  return parts.join(u' ');
}

bool broadcastMatchesQuery(const QString& query, const LocaleTexts& title, const LocaleTexts& body,
                           const QString& name, const QString& extra) {
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) return true;
  QStringList parts{name, extra};
  for (const auto& [language, text] : title) parts.append(text);
  for (const auto& [language, text] : body) parts.append(text);
  // Joined by spaces, the parts form one text, so a query can match across neighbours: "news all"
  // is found in the name "Spring news" followed by the extra "All users".
  return parts.join(u' ').toLower().contains(needle);
}

QString currentUiLanguage() {
  const QString code = ThemeCustomizer::instance().currentLanguage.code().trimmed().toLower();
  return code.isEmpty() ? QStringLiteral("en") : code;
}
