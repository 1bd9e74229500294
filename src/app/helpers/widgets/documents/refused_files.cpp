/*
 * Groups refused files by the text of their reason and tells them in one message. Both ways of
 * adding resolve to a text first, so an exception and a message key that read the same share a
 * line. Reasons are worded when added, the count of unnamed files when text() runs.
 */
#include "helpers/widgets/documents/refused_files.h"

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_resolver.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/utils/shown_name.h"

void RefusedFiles::add(const QString& fileName, const std::exception_ptr& error, const QString& fallbackKey) {
  addReason(fileName, AppMessageResolver::instance().resolveError(error, fallbackKey).text);
}

void RefusedFiles::addKey(const QString& fileName, const QString& key) {
  // A refusal of this client: the message of its key.
  addReason(fileName, AppMessageResolver::instance().resolveError(nullptr, key).text);
}

void RefusedFiles::addReason(const QString& fileName, const QString& reason) {
  ++_count;
  // Searched in order, so groups stay as first met; a file added twice is listed and counted
  // twice.
  for (Reason& known : _reasons) {
    if (known.text != reason) continue;
    known.files.append(fileName);
    return;
  }
  _reasons.append({reason, {fileName}});
}

QString RefusedFiles::text() const {
  QStringList lines;
  for (const Reason& reason : _reasons) {
    // The user's own names, each on one line as far as a name is shown; the rest counted.
    QStringList named;
    for (qsizetype i = 0; i < reason.files.size() && i < kNamedPerReason; ++i)
      named.append(shownNameLine(reason.files[i], kShownNameLength));
    QString files = named.join(QStringLiteral(", "));
    // Five files give three names and a count of 2; exactly three give the names alone.
    if (reason.files.size() > kNamedPerReason) {
      files += QLatin1Char(' ') +
               tr_(QStringLiteral("files_refused_more"),
                   {{QStringLiteral("count"), QString::number(reason.files.size() - kNamedPerReason)}});
    }
    lines.append(files + QStringLiteral(": ") + reason.text);
  }
  return lines.join(u'\n');
}

void RefusedFiles::show(const QString& key) const {
  if (isEmpty()) return;
  AppTooltipNotifier::instance().showResolved({AppMessageStatus::error, text(), key});
}
