#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <stdexcept>

class QWidget;

// The workbook could not be built or the file could not be written. No partial file is left under the
// chosen name: an existing file there keeps its former content.
class ReportExportError : public std::runtime_error {
 public:
  explicit ReportExportError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// Writes a report as a one-sheet XLSX workbook: the title, the time it was made, the info lines, then a
// table of the rows under a running-number column and the column titles. Every cell is written as text.
// The user picks the file in the platform's save dialog (window-modal over `parent`'s window), offered
// as the sanitised file name base followed by the local date and time and ".xlsx".
//
// Completes with true when the file was written, false when the user cancelled the dialog (nothing is
// written then). Throws ReportExportError when the workbook or the file cannot be written.
QCoro::Task<bool> exportReportToXlsx(QStringList titles, QStringList infoLines, QList<QStringList> rows,
                                     QString fileNameBase, QString title, QWidget* parent = nullptr);
