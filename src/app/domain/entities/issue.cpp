/*
 * Splits an issue's files between its opening and its resolution, and names its log archive. The
 * split compares creation times with the resolution time, and both file lists use the same test,
 * so each attached file is in exactly one of them. The log archive is presented as an extra file
 * under a fixed id, its name built from a local date and the shortened issue id.
 */
#include "domain/entities/issue.h"

#include <QDate>
#include <QDateTime>

#include <limits>

#include "core/clock.h"

namespace {

constexpr qint64 kOneSecondInMicros = 1000000;

}  // namespace

UserIssue UserIssue::copyWith(const QList<IssueComment>& newComments,
                              const std::optional<QString>& newStatus) const {
  UserIssue copy = *this;
  copy.comments = newComments;
  if (newStatus) copy.status = *newStatus;
  return copy;
}

QList<IssueFile> UserIssue::resolutionFiles() const {
  QList<IssueFile> result;
  for (const IssueFile& file : files) {
    if (isIssueResolutionAttachment(file, resolvedAt)) result.append(file);
  }
  return result;
}

bool UserIssue::hasResolution() const {
  // A note of nothing but spaces does not count; one resolution file is enough without a note.
  return !resolutionNote.trimmed().isEmpty() || !resolutionFiles().isEmpty();
}

QList<IssueFile> UserIssue::openingFiles() const {
  // The log entry is added whatever its size, so this list is never empty.
  QList<IssueFile> result{issueLogAsFile(*this)};
  for (const IssueFile& file : files) {
    if (!isIssueResolutionAttachment(file, resolvedAt)) result.append(file);
  }
  return result;
}

QString UserIssue::logArchiveFilename() const {
  return issueLogArchiveFilename(createdAt, id);
}

QString UserIssue::shortNumber() const {
  return issueLogIdFragment(id);
}

bool isIssueResolutionAttachment(const IssueFile& file, const std::optional<MicroDateTime>& resolvedAt) {
  if (!resolvedAt || !file.createdAt) return false;
  const qint64 resolved = resolvedAt->microsecondsSinceEpoch();
  // A resolution time within a second of the earliest instant leaves no earlier bound.
  if (resolved < std::numeric_limits<qint64>::min() + kOneSecondInMicros) return true;
  // With the issue resolved at 10:00:05.000000, a file of 10:00:04.000000 belongs to the
  // resolution and one of 10:00:03.999999 to the opening. The check above keeps this subtraction
  // from overflowing.
  return file.createdAt->microsecondsSinceEpoch() >= resolved - kOneSecondInMicros;
}

bool isIssueLogAttachment(const IssueFile& file) {
  return file.id == QStringView(kIssueLogFileId);
}

IssueFile issueLogAsFile(const UserIssue& issue) {
  return IssueFile{
      .id = QString::fromUtf16(kIssueLogFileId),
      .filename = issue.logArchiveFilename(),
      .contentType =
          issue.logContentType.isEmpty() ? QStringLiteral("application/zip") : issue.logContentType,
      .size = issue.logSize,
      .createdAt = issue.createdAt,
  };
}

QString issueLogArchiveFilename(const std::optional<MicroDateTime>& createdAt, const QString& issueId) {
  // The local day can differ from the UTC one: 22:30 UTC on 31 January 2024 gives 20240201 at
  // UTC+3.
  const QDate date = (createdAt ? createdAt->toQDateTime() : Clock::now()).toLocalTime().date();
  return QStringLiteral("zenmor-logs-%1%2%3-%4.zip")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(issueLogIdFragment(issueId));
}

QString issueLogIdFragment(const QString& issueId) {
  // One pass that stops where the fragment ends: an id the service sent as megabytes of characters
  // that are dropped (a line break after every letter) took a regular expression's match for each.
  QString fragment;
  bool dashFirst = false;  // a fragment that starts with "-" keeps its later ones
  for (const QChar c : issueId) {
    const bool kept = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                      c == u'.' || c == u'_' || c == u'-';
    if (!kept) continue;
    // "3f2a-77b1" ends at its dash as "3f2a", while "-ab-cd" is kept whole, up to the length
    // limit.
    if (c == u'-') {
      if (fragment.isEmpty()) {
        dashFirst = true;
      } else if (!dashFirst) {
        break;
      }
    }
    fragment += c;
    if (fragment.size() == kIssueLogIdFragmentLength) break;
  }
  return fragment.isEmpty() ? QStringLiteral("issue") : fragment;
}
