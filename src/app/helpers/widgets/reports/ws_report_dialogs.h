#pragma once

// The dialogs of the report runner: the period dialog with its two date boxes, the report window with
// its table and spreadsheet export, and the red bar of a failed run.

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "helpers/widgets/reports/ws_report_tables.h"

class AppModalDialog;
class QLabel;

// A period of a dated report: local date-times; only their dates go to the service.
struct ReportPeriod {
  QDateTime start;
  QDateTime end;
};

// A date box of the period dialog: an outlined box labelled with `label`, holding the date as
// DD.MM.YYYY; a tap runs the action.
class ReportDateField : public QWidget {
  Q_OBJECT
 public:
  ReportDateField(const QString& label, const QDateTime& date, std::function<void()> onTap,
                  QWidget* parent = nullptr);

  void setDate(const QDateTime& date);
  QString dateText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* _label;
  QLabel* _value;
  std::function<void()> _onTap;
};

// The last 30 days up to now (local, with their times of day), changed through two date boxes and the
// date picker: the start from 1 January 2020 to the chosen end, the end from the chosen start to today.
// Completes with the period on "apply", with nothing on cancel or when the dialog is closed.
QCoro::Task<std::optional<ReportPeriod>> showReportPeriodDialog(QWidget* parent);

// The first day the start of a period may take.
QDate reportPeriodFirstDay();

// Opens the report window over `parent` and returns at once: the parameter lines, the table, "save"
// (the spreadsheet of the table's texts, the lines above them) and "cancel"; Enter closes it too. The
// window keeps its own copy of everything it shows. Null when `parent` is gone.
AppModalDialog* openReportWindow(QWidget* parent, const QString& title, const QStringList& contextLines,
                                 ReportTable table);

// The red bar at the bottom of the window of `context`: "<title>: <text>", for 8 seconds.
void showReportFailureBar(QWidget* context, const QString& title, const QString& text);
