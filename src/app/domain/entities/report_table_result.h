#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A built report as the report window shows it and the spreadsheet export writes it: the lines that
// describe the result, the titles of the data columns (the running-number column is not among them) and
// one list of cell texts per result row, in title order. Every value is already a display text; a missing
// cell is the empty string. The report's table view is built from the same data by its caller.
//
// A row's texts are made when they are asked for, from the answer's entries the result shares: a report
// of 200,000 rows opens without making them all, and the export makes them once, when it writes.
struct ReportTableResult {
  QStringList infoLines{};
  QStringList titles{};
  qsizetype rowCount = 0;
  std::function<QStringList(qsizetype)> rowTexts{};  // the texts of a row < rowCount

  // Every row's texts, in the service's order.
  QList<QStringList> rows() const {
    QList<QStringList> all;
    all.reserve(rowCount);
    for (qsizetype row = 0; row < rowCount; ++row) all << rowTexts(row);
    return all;
  }
};
