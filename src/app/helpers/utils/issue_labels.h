#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The one way the application shows a file size and a support issue's status, and the date and time of
// issues, notifications and broadcasts (through helpers/utils/shown_date_time.h).

// "512 B", "1.5 KB", "5.0 MB": one decimal (rounded half up) from 1024 bytes on; the units stop at MB.
QString formatByteSize(qint64 bytes);

// "05.03.2026 14:07" in the device's local time; "—" when there is no date.
QString formatIssueDate(const std::optional<QDateTime>& value);

// The translated label of an issue status: "resolved", "withdrawn" and "in_progress" have their own
// labels; anything else is shown as open.
QString issueStatusLabel(const QString& status);
