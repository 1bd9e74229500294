/*
 * Shows a month calendar over OK and Cancel on a rounded card, and wraps that card in a modal
 * dialog that yields the chosen day. OK, and activating a day in the calendar, both end in the
 * accepted signal, which the coroutine turns into the dialog's result; the cancelled signal
 * rejects the dialog and leaves the result empty.
 */
#include "helpers/widgets/kit/app_date_picker.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

#include "helpers/theme/admin_theme.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"

AppDatePicker::AppDatePicker(QDate initial, QDate first, QDate last, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("appDatePicker"));
  setAttribute(Qt::WA_StyledBackground, false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(16);

  _calendar = new QCalendarWidget(this);
  _calendar->setObjectName(QStringLiteral("datePickerCalendar"));
  _calendar->setGridVisible(false);
  _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  _calendar->setFirstDayOfWeek(Qt::Monday);
  // The bounds first: a day outside them can then be neither shown as chosen nor picked.
  if (last < first) last = first;
  _calendar->setDateRange(first, last);
  // std::clamp needs first <= last, which the swap-free correction above ensures: with first 10
  // May and last 1 May, both become 10 May. An initial day of 9 May in a range ending 5 May starts
  // on 5 May.
  _calendar->setSelectedDate(std::clamp(initial, first, last));
  column->addWidget(_calendar);

  // The selection is read when OK is clicked, not when the button is built.
  _buttons = stock_dialogs::_buildSaveCancelButtons(
      AdminTheme::theme().contentTheme, [this] { emit cancelled(); },
      [this] { emit accepted(selectedDate()); }, false, QStringLiteral("ok"));
  column->addWidget(_buttons, 0, Qt::AlignHCenter);

  connect(_calendar, &QCalendarWidget::activated, this, [this](QDate date) { emit accepted(date); });
}

QDate AppDatePicker::selectedDate() const {
  return _calendar->selectedDate();
}

void AppDatePicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(AdminTheme::theme().contentTheme.cardBackground);
  painter.drawRoundedRect(rect(), 12, 12);
}

QCoro::Task<std::optional<QDate>> showAppDatePicker(QWidget* parent, QDate initial, QDate first, QDate last) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("appDatePickerDialog"));
  auto* holder = new QWidget;
  auto* centre = new QGridLayout(holder);
  auto* picker = new AppDatePicker(initial, first, last, holder);
  centre->addWidget(picker, 0, 0, Qt::AlignCenter);
  QObject::connect(picker, &AppDatePicker::accepted, dialog,
                   [dialog](QDate date) { dialog->closeWith(date); });
  QObject::connect(picker, &AppDatePicker::cancelled, dialog, &QDialog::reject);
  dialog->setContent(holder);

  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null for an empty result instead of throwing. The type must
  // match what closeWith() stored, here a QDate.
  if (const QDate* date = std::any_cast<QDate>(&result)) co_return *date;
  co_return std::nullopt;
}
