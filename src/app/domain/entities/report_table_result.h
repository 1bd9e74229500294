#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A built report as the report window shows it and the spreadsheet export writes it: the lines that
// describe the result, the titles of the data columns (the running-number column is not among them) and
// one list of cell texts per result row, in title order. Every value is already a display text; a missing
// cell is the empty string. The report's table view is built from the same data by its caller.
struct ReportTableResult {
  QStringList infoLines{};
  QStringList titles{};
  QList<QStringList> rows{};
};
