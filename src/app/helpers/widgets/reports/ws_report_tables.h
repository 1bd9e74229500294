#pragma once

// The tables of the workspace reports: one fixed list of columns per report kind, one row per result
// row in the service's order, every cell a text exactly as the service sent it (dates excepted, which
// are shown in local time). The client adds no totals, groups or sorting.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "domain/entities/report_table_result.h"
#include "domain/entities/ws_report.h"

// How a supply fulfilment answer is laid out: all rows with their percentage and the average line,
// the over-supply rows without a percentage, or the rows below 100 % with their percentage.
enum class SupplyReportMode { fulfillment, overSupply, underFulfillment };

// "SupplyReportMode." followed by the value's name.
QString supplyReportModeText(SupplyReportMode mode);

// A built report: the view the report window shows and the texts the spreadsheet export writes.
struct ReportTable {
  std::unique_ptr<QWidget> table;  // a GenericTable, or a selectable text for an unknown kind
  ReportTableResult result;
};

// Lays out any report answer; the mode matters only for a supply fulfilment answer.
ReportTable buildReportTable(const WsReportResult& report, SupplyReportMode mode);

// The lines that head a supply statement: the supply stock, then the stocks that hold rows.
QStringList supplyStatementContextLines(const SupplyStatementReport& report);

// The average fulfilment line: the mean of the percentages (each capped at 100, a text that is no
// number counting 0), rounded half away from zero to two digits, with the row count.
QString supplyFulfillmentLine(const SupplyFulfillmentReport& report);

// A fulfilment percentage as the reports read it: every "%" removed, "," read as ".", trimmed, exact;
// a text that is no number reads 0. Answers -1, 0 or 1 as the percentage is below, at or above 100.
int comparePercentTo100(const QString& percent);

// The table height for a number of rows: (rows + 1) × 44, at least 200 and at most 500.
int reportTableHeight(qsizetype rowCount);
