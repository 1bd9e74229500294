#pragma once

// Administrators' broadcasts and their templates, and the small vocabulary they share: platforms,
// texts per language, client versions.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "domain/entities/micro_date_time.h"
#include "domain/entities/ordered_map.h"

// Texts by language code ("en", "ru"), in the order the service or the form gave them.
using LocaleTexts = OrderedMap<QString>;

// What the broadcast form sends to create a broadcast.
struct CreateBroadcastInput {
  QString templateId;
  LocaleTexts title;
  LocaleTexts body;
  QString bodyFormat;
  QString target;
  QStringList userIds;
  std::optional<MicroDateTime> sendAt;  // absent: the request carries no send time
  QStringList platforms;
  QString version;
};

// What the template form sends to create or change a template.
struct BroadcastTemplateInput {
  QString name;
  LocaleTexts title;
  LocaleTexts body;
  QString bodyFormat;
  QString target;
  QStringList platforms;
  QString version;
};

struct NotificationBroadcast {
  QString id;
  LocaleTexts title;
  LocaleTexts body;
  QString bodyFormat;
  QString target;
  QStringList userIds;
  std::optional<MicroDateTime> sendAt;
  QString status;  // "pending", "sent", "canceled"
  QString createdByEmail;
  qint64 recipientCount = 0;
  QStringList platforms;  // sanitised
  QString version;        // empty when none

  bool isPending() const { return status == u"pending"; }
  bool isSent() const { return status == u"sent"; }
  QString localeTitle(const QString& languageCode) const;
  // The form's draft for sending the same broadcast again, now or at a new time.
  CreateBroadcastInput toRepeatDraft() const;
};

struct BroadcastTemplate {
  QString id;
  QString name;
  LocaleTexts title;
  LocaleTexts body;
  QString target;
  std::optional<MicroDateTime> updatedAt;
  QStringList platforms;  // sanitised
  QString version;

  QString localeTitle(const QString& languageCode) const;
};

// A user a broadcast was delivered to.
struct BroadcastInboxRecipient {
  QString userId;
  QString email;
  QString name;
};

// A user as the broadcast user picker lists and returns it.
struct BroadcastPickedUser {
  QString id;  // the key of a selection
  QString email;
  QString name;  // may be empty

  // "Name (e-mail)" when the trimmed name is not empty, else the e-mail address.
  QString label() const;
  bool operator==(const BroadcastPickedUser&) const = default;
};

// One page of users for the picker, as a page loader answers it.
struct BroadcastUserPickerPage {
  QList<BroadcastPickedUser> users;  // in display order
  qint64 total = 0;                  // over all pages
  qint64 totalPages = 0;
};

struct BroadcastReportDevice {
  QString platform;
  QString appVersion;
  QString language;
  std::optional<MicroDateTime> updatedAt;
  bool pushEligible = false;
};

// One row of a broadcast's delivery report.
struct BroadcastReportRecipient {
  QString userId;
  QString email;
  std::optional<MicroDateTime> readAt;  // absent while unread
  QString pushStatus;
  QList<BroadcastReportDevice> devices;
};

struct PaginatedBroadcasts {
  QList<NotificationBroadcast> items;
  qint64 total = 0;
  qint64 page = 0;
  qint64 totalPages = 0;
};

struct PaginatedBroadcastTemplates {
  QList<BroadcastTemplate> items;
  qint64 total = 0;
  qint64 page = 0;
  qint64 totalPages = 0;
};

struct PaginatedBroadcastRecipients {
  QList<BroadcastInboxRecipient> items;
  qint64 total = 0;
  qint64 totalPages = 0;
};

struct BroadcastBatchDeletedResult {
  qint64 count = 0;  // deleted or purged items
  QStringList errors;
};

struct BroadcastBatchCanceledResult {
  qint64 count = 0;  // cancelled broadcasts
  QStringList errors;
};

// The known platforms among the given values (trimmed, lower-cased), each once, in the fixed order
// web, android, ios, linux, windows, macos. Other values are dropped.
QStringList sanitizeBroadcastPlatforms(const QStringList& platforms);

// The text for a language: the value under the lower-cased code, else the English one, else the first
// that is not blank; trimmed; empty when there is none.
QString localizedText(const LocaleTexts& texts, const QString& languageCode);

// A client version a broadcast may be aimed at: blank (none) or three groups of digits, as "1.8.0".
bool isBroadcastVersion(const QString& text);

// "en" and "ru" with the trimmed texts, each only when not empty.
LocaleTexts localeMap(const QString& english, const QString& russian);

// The language of inbox queries and push registrations: "ru" or "en".
QString notificationQueryLanguage(const QString& languageCode);
