#pragma once

#include <QDate>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QCalendarWidget;
namespace stock_dialogs {
class SaveCancelButtons;
}

// Asks for a day in a modal dialog: a month calendar whose days before `first` and after `last` cannot
// be chosen, then OK and Cancel (a double click or Enter on a day picks it at once). Completes with the
// chosen day, or nothing when the user cancels or closes the dialog.
QCoro::Task<std::optional<QDate>> showAppDatePicker(QWidget* parent, QDate initial, QDate first, QDate last);

// The picker's card: the calendar over the OK and Cancel buttons.
class AppDatePicker : public QWidget {
  Q_OBJECT
 public:
  AppDatePicker(QDate initial, QDate first, QDate last, QWidget* parent = nullptr);

  QCalendarWidget* calendar() const { return _calendar; }
  QDate selectedDate() const;

 signals:
  void accepted(QDate date);
  void cancelled();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCalendarWidget* _calendar;
  stock_dialogs::SaveCancelButtons* _buttons;
};
