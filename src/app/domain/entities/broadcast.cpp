/*
 * Normalises the texts, platforms, versions and language codes of broadcasts and prepares a draft
 * for repeating one. The functions keep no state that changes between calls. The title methods of
 * broadcasts and templates both go through localizedText, so they share its fallback order.
 */
#include "domain/entities/broadcast.h"

#include <QRegularExpression>

#include <array>

QString NotificationBroadcast::localeTitle(const QString& languageCode) const {
  return localizedText(title, languageCode);
}

CreateBroadcastInput NotificationBroadcast::toRepeatDraft() const {
  // Only the format and the target get a default; an empty version or platform list is carried
  // over as it is.
  return CreateBroadcastInput{
      .templateId = QString(),
      .title = title,
      .body = body,
      .bodyFormat = bodyFormat.isEmpty() ? QStringLiteral("markdown") : bodyFormat,
      .target = target.isEmpty() ? QStringLiteral("all") : target,
      .userIds = userIds,
      .sendAt = std::nullopt,  // the old time has passed or belongs to the old broadcast
      .platforms = platforms,
      .version = version,
  };
}

QString BroadcastPickedUser::label() const {
  if (name.trimmed().isEmpty()) return email;
  return name + QStringLiteral(" (") + email + u')';
}

QString BroadcastTemplate::localeTitle(const QString& languageCode) const {
  return localizedText(title, languageCode);
}

QStringList sanitizeBroadcastPlatforms(const QStringList& platforms) {
  static const std::array<QString, 6> kKnown = {QStringLiteral("web"),     QStringLiteral("android"),
                                                QStringLiteral("ios"),     QStringLiteral("linux"),
                                                QStringLiteral("windows"), QStringLiteral("macos")};
  QStringList normalised;
  normalised.reserve(platforms.size());
  for (const QString& platform : platforms) normalised.append(platform.trimmed().toLower());
  QStringList known;
  // Walking the fixed list rather than the input gives the order and removes duplicates: " iOS",
  // "web" and "IOS" become web, ios.
  for (const QString& platform : kKnown) {
    if (normalised.contains(platform)) known.append(platform);
  }
  return known;
}

QString localizedText(const LocaleTexts& texts, const QString& languageCode) {
  // A blank text counts as missing: for "ru", with only spaces under ru and "Hello" under en, the
  // result is "Hello".
  for (const QString& key : {languageCode.toLower(), QStringLiteral("en")}) {
    if (const QString* value = texts.find(key)) {
      const QString trimmed = value->trimmed();
      if (!trimmed.isEmpty()) return trimmed;
    }
  }
  for (const auto& [key, value] : texts) {
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
  }
  return QString();
}

bool isBroadcastVersion(const QString& text) {
  static const QRegularExpression kVersion(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+\\.[0-9]+\\.[0-9]+")));
  // The pattern must cover the whole trimmed text: " 1.8.0 " passes, "1.8" and "1.8.0-beta" do
  // not.
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() || kVersion.match(trimmed).hasMatch();
}

LocaleTexts localeMap(const QString& english, const QString& russian) {
  LocaleTexts texts;
  if (const QString en = english.trimmed(); !en.isEmpty()) texts.insert(QStringLiteral("en"), en);
  if (const QString ru = russian.trimmed(); !ru.isEmpty()) texts.insert(QStringLiteral("ru"), ru);
  return texts;
}

QString notificationQueryLanguage(const QString& languageCode) {
  // Only the bare code counts: " RU " gives "ru", while "ru-RU" gives "en".
  return languageCode.trimmed().toLower() == u"ru" ? QStringLiteral("ru") : QStringLiteral("en");
}
