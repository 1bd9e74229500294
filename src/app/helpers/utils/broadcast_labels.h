#pragma once

// The display texts of broadcast values (status, audience, platforms, version, push state of a
// delivery) and the text search of broadcasts and templates. Values are compared exactly: no trimming
// and no case folding unless said otherwise.

#include <QString>
#include <QStringList>

#include "domain/entities/broadcast.h"

// "pending", "sent", "canceled": their translated labels; another non-empty status: itself; empty: "—".
QString broadcastStatusLabel(const QString& status);
// "ids", "roots", "admins", "users", "all": their translated labels; another non-empty value: itself;
// empty: "—".
QString broadcastTargetLabel(const QString& target);
// One of the six platforms: its translated label; anything else: the value itself.
QString broadcastPlatformLabel(const QString& platform);
// The known platforms of the list in their fixed order, labelled and joined by ", "; every platform when
// none is known.
QString broadcastPlatformsLabel(const QStringList& platforms);
// The version trimmed; "—" when that is empty.
QString broadcastVersionLabel(const QString& version);
// A known push state: its translated label; another value that is not blank: itself, untrimmed; blank:
// the unknown state's label.
QString broadcastPushStatusLabel(const QString& status);
// The base text, the platforms' label, each platform as given and the version, joined by single spaces:
// what the search sees of a broadcast's audience.
QString broadcastAudienceExtra(const QString& base, const QStringList& platforms, const QString& version);
// Whether a broadcast or template holds the trimmed query (case folded) anywhere in its name text, extra
// text, titles and bodies taken as one text. A blank query matches everything.
bool broadcastMatchesQuery(const QString& query, const LocaleTexts& title, const LocaleTexts& body,
                           const QString& name, const QString& extra);
// The language code of the current UI locale, trimmed and lower-cased; "en" when it is empty.
QString currentUiLanguage();
